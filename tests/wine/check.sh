#!/usr/bin/env bash
# Reads each case file with the Windows profile functions (ini_probe.exe under Wine, in a
# prefix of its own) and with the engine (ini_dump), and fails on any difference.
# Usage: check.sh <ini_probe.exe> <ini_dump> <cases folder>
set -euo pipefail
probe=$1 dump=$2 cases=$3
export WINEPREFIX WINEDEBUG=-all
WINEPREFIX=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
status=0
for ini in "$cases"/*.ini; do
  # Wine ends its lines in CR LF.
  if ! diff -u --label "platform: $(basename "$ini")" --label "engine" \
      <(wine "$probe" "$ini" 2>/dev/null | tr -d '\r') <("$dump" "$ini"); then
    status=1
  fi
done
exit $status
