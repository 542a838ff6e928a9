#!/usr/bin/env bash
# Qt's plugins come from the program's folder only when nobody but the user (or root) can write
# there, and a qt.conf beside the program is never read. probe makes the application object as
# the window module does and prints the folders Qt looks for plugins in; planted is an
# image-format plugin that notes where it was loaded from. As root, a second user plants them in
# a sticky folder that both share.
# Usage: plugin-path-test.sh <probe> <planted image-format plugin>
set -euo pipefail
probe=$1
planted=$2
work=$(mktemp -d)
victim='' attacker=''
cleanup() {
    for user in $victim $attacker; do userdel "$user" >/dev/null 2>&1 || true; done
    rm -rf "$work" /tmp/runtime-trelvy-p[va]-$$
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
chmod 755 "$work"
mkdir -m 1777 "$work/markers"

# run_probe <folder> [runner...]: the probe in folder, its plugin folders in $work/paths and
# Qt's account of the folders it looked in in $work/err.
run_probe() {
    local folder=$1
    shift
    rm -f "$work/markers/loaded"
    "$@" env QT_QPA_PLATFORM=offscreen QT_DEBUG_PLUGINS=1 TRELVY_PLANTED_MARKER="$work/markers/loaded" \
        "$folder/probe" >"$work/paths" 2>"$work/err" ||
        fail "the probe in $folder failed: $(tail -n 5 "$work/err")"
}
# expect_left_out <why> <folder> [runner...]: Qt neither lists nor looks into folder, and loads
# no planted plugin.
expect_left_out() {
    local why=$1 folder=$2
    shift 2
    run_probe "$folder" "$@"
    ! grep -qxF "$folder" "$work/paths" || fail "$why: Qt's plugin folders name $folder"
    ! grep -qF "\"$folder/" "$work/err" || fail "$why: Qt looked into $folder: $(grep -F "\"$folder/" "$work/err" | head -n 3)"
    [ ! -e "$work/markers/loaded" ] || fail "$why: $(cat "$work/markers/loaded") was loaded"
}
# A copy of the probe in a new folder, with the planted plugin in its imageformats folder.
place() { # folder mode
    mkdir -p "$1/imageformats"
    cp "$probe" "$1/probe"
    cp "$planted" "$1/imageformats/"
    chmod "$2" "$1"
}
plugin=$(basename "$planted")

place "$work/own" 755
run_probe "$work/own"
grep -qxF "$work/own" "$work/paths" || fail "a folder of the user's own is not among Qt's: $(cat "$work/paths")"
test "$(cat "$work/markers/loaded" 2>/dev/null)" = "$work/own/imageformats/$plugin" ||
    fail "a plugin in a folder of the user's own was not loaded"
qt_plugins=$(grep -vxF "$work/own" "$work/paths" | head -n 1)
echo "a folder of the user's own is searched for plugins"

for mode in 775 777 1777; do
    chmod "$mode" "$work/own"
    expect_left_out "a folder of mode $mode" "$work/own"
done
# The user's own QT_PLUGIN_PATH is theirs to keep.
QT_PLUGIN_PATH=$work/own run_probe "$work/own"
test "$(cat "$work/markers/loaded" 2>/dev/null)" = "$work/own/imageformats/$plugin" ||
    fail "a folder named in QT_PLUGIN_PATH was not searched"

# A qt.conf there that sends Qt to another folder's plugins (with Qt's own platform plugins, so
# that the program would start).
mkdir -p "$work/elsewhere/plugins/imageformats"
cp "$planted" "$work/elsewhere/plugins/imageformats/"
ln -s "$qt_plugins/platforms" "$work/elsewhere/plugins/platforms"
printf '[Paths]\nPrefix=%s\nPlugins=plugins\n' "$work/elsewhere" >"$work/own/qt.conf"
rm -r "$work/own/imageformats"
expect_left_out "a qt.conf in a folder open to all" "$work/own"
chmod 755 "$work/own"
run_probe "$work/own"
[ ! -e "$work/markers/loaded" ] || fail "a qt.conf beside the program was read"
echo "a folder others may write is not searched, and no qt.conf beside the program is read"

# Two users sharing a sticky folder: one runs the probe there, the other plants a plugin and a
# qt.conf beside it.
if [ "$(id -u)" = 0 ] && command -v useradd >/dev/null; then
    victim=trelvy-pv-$$ attacker=trelvy-pa-$$
    useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$victim"
    useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$attacker"
    mkdir -m 1777 "$work/shared"
    runuser -u "$victim" -- cp "$probe" "$work/shared/probe"
    runuser -u "$attacker" -- bash -c "mkdir '$work/shared/imageformats' &&
        cp '$planted' '$work/shared/imageformats/' && cp '$work/own/qt.conf' '$work/shared/'"
    expect_left_out "another user's plugin and qt.conf in a shared sticky folder" \
        "$work/shared" runuser -u "$victim" --
    echo "another user's plugin and qt.conf in a shared sticky folder are not used"
fi
