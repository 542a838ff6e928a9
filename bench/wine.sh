#!/usr/bin/env bash
# WWWC as a Win32 program under Wine: how long WWWC takes to be gone after the close request
# (the Win32 stand-in, saving at once and after 500 ms), and the whole-process cost of
# `trelvy /s /p name` with no Wine program running and with two (the stand-in under another
# name and Wine's Notepad). Needs wine, MinGW-w64 and an X server (run under xvfb-run).
# Usage: bench/wine.sh [build-dir] [close-runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-10}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target trelvy peer_close winwwwc >/dev/null
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
winpath() { printf 'Z:%s' "${1//\//\\}"; }

start=$(date +%s.%N)
sh tests/e2e/wine-prefix.sh make "$WINEPREFIX"
echo "wineboot of a fresh prefix: $(python3 -c "print(f'{$(date +%s.%N) - $start:.1f}')") s"
cp "$build/tests/winwwwc/wwwc.exe" "$work/wwwc.exe"
cp "$build/tests/winwwwc/wwwc.exe" "$work/other.exe"

stats() { # label, then one figure per line on stdin
  python3 -c '
import statistics, sys
v = sorted(float(x) for x in sys.stdin.read().split())
print(f"{sys.argv[1]}: median {statistics.median(v):.0f} ms, min {v[0]:.0f}, max {v[-1]:.0f} ({len(v)} runs)")
' "$1"
}

# Starts a Win32 program in the background and waits until it says it is ready.
start_wine() { # log, exe, args...
  local log=$1
  shift
  : >"$log"
  wine "$@" >"$log" 2>/dev/null &
  for _ in $(seq 600); do grep -q ready "$log" && return 0; sleep 0.1; done
  echo "did not start: $*" >&2
  return 1
}

for delay in 0 500; do
  for _ in $(seq "$runs"); do
    start_wine "$work/wwwc.log" "$work/wwwc.exe" --save-delay-ms $delay --ini "$(winpath "$work/w.ini")"
    "$build/bench/peer_close"
    wait
  done | stats "close request to WWWC gone, save delay $delay ms"
done

mkdir -p "$work/config/trelvy"
printf '[PROXY]\r\nProxy=0\r\n' >"$work/wwwc.ini"
printf '[PROFILE]\r\nPROFILE.COUNT=0\r\nPROFILE.0=Office\r\nWWWC.INI=%s\r\n[PROFILE.0]\r\nProxy=1\r\npServer=192.168.1.10\r\npPort=80\r\n' \
  "$work/wwwc.ini" >"$work/config/trelvy/trelvy.ini"
export XDG_CONFIG_HOME="$work/config"
unset QT_QPA_PLATFORM
wineserver -k 2>/dev/null || true
wineserver -w
hyperfine -N --warmup 5 --runs 40 --export-json "$work/none.json" "$build/trelvy /s /p office" >/dev/null
start_wine "$work/other.log" "$work/other.exe" --class OtherWindowClass --ini "$(winpath "$work/o.ini")"
wine notepad >/dev/null 2>&1 &
sleep 3
hyperfine -N --warmup 5 --runs 40 --export-json "$work/some.json" "$build/trelvy /s /p office" >/dev/null
python3 - "$work/none.json" "$work/some.json" <<'PY'
import json, sys
for label, path in (("no Wine program", sys.argv[1]), ("two Wine programs", sys.argv[2])):
    r = json.load(open(path))["results"][0]
    print(f"trelvy /s /p office, {label} running: mean {r['mean']*1000:.1f} ms "
          f"± {r['stddev']*1000:.1f}, median {r['median']*1000:.1f} ms")
PY
