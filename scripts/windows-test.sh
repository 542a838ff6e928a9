#!/usr/bin/env bash
# Cross-builds the Windows preset (build-windows/) and runs its tests under Wine, in a Wine
# prefix of the build folder's own that is made afresh for each run. Exits non-zero when the
# build or a test fails. Further arguments go to ctest.
# Usage: scripts/windows-test.sh [ctest arguments...]
set -euo pipefail
# The tests' windows need an X server for Wine: a virtual one unless a display is given.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
cmake --build --preset windows -j2

export WINEPREFIX=$PWD/build-windows/wineprefix WINEDEBUG=-all
# No Mono or Gecko: their installers would ask with a window of their own.
export WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
# The prefix made, then Wine's server and services started detached from CTest's output pipe
# (the programs that CTest runs find them running; build-windows/wine-run.sh does the same
# when run on its own). Wine's own messages go to a log that is shown if a step fails; a failed
# start is tried once more from nothing.
log=$PWD/build-windows/wine-setup.log
make_prefix() {
  stop_wine
  # A test killed while it kept a scratch folder immutable (chattr +i, as root) leaves one
  # that rm cannot remove.
  if [ -d "$WINEPREFIX/drive_c/users" ]; then
    find "$WINEPREFIX/drive_c/users" -xdev -type d -print0 | xargs -0 -r chattr -i 2>/dev/null || true
  fi
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i </dev/null >>"$log" 2>&1 &&
    wineserver -w >>"$log" 2>&1 &&
    setsid wineserver -p </dev/null >>"$log" 2>&1 &&
    setsid wine cmd /c exit </dev/null >>"$log" 2>&1
}
: >"$log"
if ! make_prefix; then
  echo "windows-test: Wine's prefix could not be made; once more. Wine said:" >&2
  tail -n 20 "$log" >&2
  : >"$log"
  if ! make_prefix; then
    echo "windows-test: Wine's prefix could not be made. Wine said:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
fi

ctest --preset windows "$@"
