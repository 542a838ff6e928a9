#!/bin/sh
# Makes (make DIR) or removes (remove DIR) the Wine prefix that the Wine end-to-end tests share
# within one test run. Making a prefix takes Wine several seconds; each test then starts its own
# wineserver in it and ends every Wine process it started.
set -eu
mode=$1
WINEPREFIX=$2
export WINEPREFIX WINEDEBUG=-all
# No Mono or Gecko: their installers would ask with a window of their own.
export WINEDLLOVERRIDES="mscoree,mshtml="
case $mode in
make)
  [ -d "$WINEPREFIX" ] && { wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; }
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  test -d "$WINEPREFIX/drive_c"
  ;;
remove)
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
  ;;
esac
