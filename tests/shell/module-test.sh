#!/usr/bin/env bash
# The program and its window module: what needs no window opens no toolkit or display library,
# and a copy of the program without the module still does all of that, while a window asked of
# it ends with one line on standard error, status 2, and no file touched. A module that another user
# could have planted or changed (beside the program, or in a folder above it) is never loaded;
# planted is a stand-in module that notes where it was loaded from and ends the program with 42.
# As root the planting is done by a second user, in a sticky folder that both share.
# Usage: module-test.sh <trelvy> <planted module> [architecture]
set -euo pipefail
program=$1
planted=$2
architecture=${3:-}
work=$(mktemp -d)
victim='' attacker=''
cleanup() {
    for user in $victim $attacker; do userdel "$user" >/dev/null 2>&1 || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

export XDG_CONFIG_HOME=$work/config
mkdir -p "$work/config/trelvy" "$work/alone"
printf '[PROXY]\r\nProxy=0\r\n' > "$work/wwwc.ini"
printf '[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=Office\nWWWC.INI=%s\n[PROFILE.0]\nProxy=1\npServer=proxy.example\npPort=3128\n' \
    "$work/wwwc.ini" > "$work/config/trelvy/trelvy.ini"

# The dynamic loader names every library it opens.
for args in "--version" "--help" "--list" "--current" "/s /p office" "/p"; do
    # shellcheck disable=SC2086
    opened=$(env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs "$program" $args 2>&1 >/dev/null |
        grep -o -E 'lib(Qt6|trelvy-qt|xcb|X)[A-Za-z0-9_-]*' | sort -u | tr '\n' ' ' || true)
    [ -z "$opened" ] || fail "trelvy $args opened $opened"
done
echo "no toolkit or display library opened without a window"

cp "$program" "$work/alone/trelvy"
alone=$work/alone/trelvy
test "$("$alone" --version)" = "$("$program" --version)" || fail "--version without the module"
test "$("$alone" --list)" = "Office" || fail "--list without the module"
env -u DISPLAY -u WAYLAND_DISPLAY "$alone" /s /p office || fail "switch without the module"
grep -q 'pServer=proxy.example' "$work/wwwc.ini" || fail "the switch wrote nothing"
echo "the command line works without the module"

if [ -n "${DISPLAY:-}" ]; then
    before=$(cd "$work" && find . -type f -exec md5sum {} + | sort)
    status=0
    "$alone" 2>"$work/err" || status=$?
    test "$status" = 2 || fail "status $status, not 2, for a window without the module"
    test "$(wc -l <"$work/err")" = 1 || fail "not one line: $(cat "$work/err")"
    grep -q 'window module' "$work/err" || fail "the line does not say why: $(cat "$work/err")"
    rm "$work/err"
    after=$(cd "$work" && find . -type f -exec md5sum {} + | sort)
    test "$before" = "$after" || fail "a file was touched"
    echo "a window without the module: one line, status 2, nothing touched"
fi

# The module is asked for without a display by a toolkit setting in the environment.
chmod 755 "$work"
mkdir -m 1777 "$work/markers"
ask_window() { # program [runner...]: the status, with standard error in $work/err
    local program=$1 status=0
    shift
    "$@" env -u DISPLAY -u WAYLAND_DISPLAY QT_SCALE_FACTOR=1 XDG_CONFIG_HOME="$work/config" \
        TRELVY_PLANTED_MARKER="$work/markers/loaded" "$program" /s /p office \
        2>"$work/err" >/dev/null || status=$?
    echo "$status"
}
# expect_refused <why> <program> <module> [runner...]: the module is not loaded, and the program
# says so in one line that names it, with status 2.
expect_refused() {
    local why=$1 program=$2 module=$3 status
    shift 3
    rm -f "$work/markers/loaded"
    status=$(ask_window "$program" "$@")
    [ ! -e "$work/markers/loaded" ] || fail "$why: $(cat "$work/markers/loaded") was loaded"
    test "$status" = 2 || fail "$why: status $status, not 2: $(cat "$work/err")"
    test "$(wc -l <"$work/err")" = 1 || fail "$why: not one line: $(cat "$work/err")"
    grep -qF "window module" "$work/err" || fail "$why: the line does not say why: $(cat "$work/err")"
    grep -qF "$module" "$work/err" || fail "$why: the line does not name $module: $(cat "$work/err")"
}
# expect_loaded <why> <program> <module> [runner...]: that module, and only it, is loaded.
expect_loaded() {
    local why=$1 program=$2 module=$3 status
    shift 3
    rm -f "$work/markers/loaded"
    status=$(ask_window "$program" "$@")
    test "$status" = 42 || fail "$why: status $status, not the module's 42: $(cat "$work/err")"
    test "$(cat "$work/markers/loaded")" = "$module" ||
        fail "$why: loaded $(cat "$work/markers/loaded"), not $module"
}
# A copy of the program with the stand-in beside it, in a new folder of the given mode.
copy_with_module() { # folder mode module-mode
    mkdir -p "$1"
    cp "$program" "$1/trelvy"
    cp "$planted" "$1/libtrelvy-qt.so"
    chmod 755 "$1/trelvy"
    chmod "$3" "$1/libtrelvy-qt.so"
    chmod "$2" "$1"
}
# Where the program once looked first: the library folder beside the program's own folder.
plant_above() { # program-folder module
    local above
    above=$(dirname "$1")
    for dir in "$above/lib/trelvy" ${architecture:+"$above/lib/$architecture/trelvy"}; do
        mkdir -p "$dir"
        cp "$2" "$dir/libtrelvy-qt.so"
    done
}

copy_with_module "$work/own" 755 644
expect_loaded "a module of the user's own beside the program" "$work/own/trelvy" \
    "$work/own/libtrelvy-qt.so"
chmod 664 "$work/own/libtrelvy-qt.so"
expect_refused "a module that the group may write" "$work/own/trelvy" "$work/own/libtrelvy-qt.so"
chmod 644 "$work/own/libtrelvy-qt.so"
for mode in 775 777 1777; do
    chmod "$mode" "$work/own"
    expect_refused "a module in a folder of mode $mode" "$work/own/trelvy" \
        "$work/own/libtrelvy-qt.so"
done
chmod 755 "$work/own"
mkdir -m 777 "$work/open"
copy_with_module "$work/open/mine" 755 644
plant_above "$work/open/mine" "$planted"
expect_loaded "a module in the library folder above the program's" "$work/open/mine/trelvy" \
    "$work/open/mine/libtrelvy-qt.so"
rm "$work/open/mine/libtrelvy-qt.so" "$work/markers/loaded"
status=$(ask_window "$work/open/mine/trelvy")
[ ! -e "$work/markers/loaded" ] || fail "the module above was loaded: $(cat "$work/markers/loaded")"
test "$status" = 2 || fail "status $status, not 2, without a module beside the program"
echo "a module is loaded only from beside the program, and only when nobody else can change it"

# Two users sharing a sticky folder: one runs the program, the other plants modules.
if [ "$(id -u)" = 0 ] && command -v useradd >/dev/null; then
    victim=trelvy-mv-$$ attacker=trelvy-ma-$$
    useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$victim"
    useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$attacker"
    as_victim=(runuser -u "$victim" --)
    as_attacker=(runuser -u "$attacker" --)
    mkdir -m 1777 "$work/shared"
    "${as_victim[@]}" mkdir -m 755 "$work/shared/mine"
    "${as_victim[@]}" cp "$program" "$planted" "$work/shared/mine/"
    "${as_victim[@]}" cp "$program" "$work/shared/trelvy"
    "${as_victim[@]}" chmod 644 "$work/shared/mine/libtrelvy-qt.so"
    "${as_attacker[@]}" bash -c "$(declare -f plant_above); architecture='$architecture'; \
        plant_above '$work/shared/mine' '$planted'; cp '$planted' '$work/shared/libtrelvy-qt.so'"
    expect_loaded "another user's module in the library folder above the program's" \
        "$work/shared/mine/trelvy" "$work/shared/mine/libtrelvy-qt.so" "${as_victim[@]}"
    expect_refused "another user's module beside the program in a sticky folder" \
        "$work/shared/trelvy" "$work/shared/libtrelvy-qt.so" "${as_victim[@]}"
    echo "a module planted by another user in a shared sticky folder is not loaded"
fi
