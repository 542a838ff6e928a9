#!/usr/bin/env bash
# The program and its window module: what needs no window opens no toolkit library, and a copy
# of the program without the module still does all of that, while a window asked of it ends
# with one line on standard error, status 2, and no file touched.
# Usage: module-test.sh <trelvy>
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
        grep -o -E 'lib(Qt6|trelvy-qt)[A-Za-z]*' | sort -u | tr '\n' ' ' || true)
    [ -z "$opened" ] || fail "trelvy $args opened $opened"
done
echo "no toolkit library opened without a window"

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
