#!/bin/sh
# Makes (make DIR) or removes (remove DIR) the Wine prefix that the Wine end-to-end tests share
# within one test run, and a second one beside it (DIR-other), a copy of the first. Making a prefix takes Wine several seconds; each test then starts its own
# wineserver in it and ends every Wine process it started.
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
  done
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  test -d "$WINEPREFIX/drive_c"
  # Linked rather than copied where the file system allows: Wine replaces the files it changes.
  cp -al "$WINEPREFIX" "$WINEPREFIX-other" 2>/dev/null ||
    { rm -rf "$WINEPREFIX-other"; cp -a "$WINEPREFIX" "$WINEPREFIX-other"; }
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
