#!/bin/sh
# Makes (make DIR) or removes (remove DIR) the Wine prefix that the Wine end-to-end tests share
# within one test run, and a second one beside it (DIR-other): another Wine installation.
# Making a prefix takes Wine several seconds; each test then starts its own wineserver in it
# and ends every Wine process it started.
set -eu
mode=$1
WINEPREFIX=$2
export WINEPREFIX WINEDEBUG=-all
# No Mono or Gecko: their installers would ask with a window of their own.
export WINEDLLOVERRIDES="mscoree,mshtml="
case $mode in
make)
  for p in "$WINEPREFIX" "$WINEPREFIX-other"; do
    [ -d "$p" ] && { WINEPREFIX=$p wineserver -k 2>/dev/null || true; rm -rf "$p"; }
    mkdir -p "$p"
  done
  # Each prefix made on its own: a linked copy would share the registry files, which Wine
  # rewrites in place.
  WINEPREFIX=$WINEPREFIX-other wineboot -i >/dev/null 2>&1 &
  wineboot -i >/dev/null 2>&1
  wait
  wineserver -w
  WINEPREFIX=$WINEPREFIX-other wineserver -w
  test -d "$WINEPREFIX/drive_c"
  test -d "$WINEPREFIX-other/drive_c"
  ;;
remove)
  for p in "$WINEPREFIX" "$WINEPREFIX-other"; do
    if [ -d "$p" ]; then
      WINEPREFIX=$p wineserver -k 2>/dev/null || true
      rm -rf "$p"
    fi
  done
  ;;
esac
