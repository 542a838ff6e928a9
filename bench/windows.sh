#!/usr/bin/env bash
# The Windows program's command-line switch under Wine next to its floor: `trelvy.exe /s /p name`
# and bench/win_floor_switch.c (the same file work as a small static Win32 C program; once more
# as a windowed program that first looks for WWWC's window, as trelvy.exe does), with 10
# and with 32,768 profiles, in one Wine prefix, with Wine's server already running: whole-process
# medians with hyperfine, each command started through `wine`, without a display or, under an
# X server (xvfb-run), on it. The processor time counts the Windows process alone, not Wine's
# server. One run measures both programs in turn, in one prefix. BASELINE=path/to/older/trelvy.exe
# puts another build's figures beside this one's.
# Usage: bench/windows.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}
cmake --preset windows >/dev/null
cmake --build --preset windows --target trelvy >/dev/null
work=$(mktemp -d)
x86_64-w64-mingw32-gcc -std=c11 -O2 -Wall -Wextra -Werror -static \
  -o "$work/win_floor_switch.exe" bench/win_floor_switch.c
x86_64-w64-mingw32-gcc -std=c11 -O2 -Wall -Wextra -Werror -static -mwindows -DFIND_WWWC \
  -o "$work/win_floor_find.exe" bench/win_floor_switch.c

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
[ -n "${KEEP:-}" ] || trap cleanup EXIT
winpath() { printf 'Z:%s' "${1//\//\\}"; }
mkdir -p "$WINEPREFIX"
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
# One server for every run, as on a desktop where Wine is already up.
setsid wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
# Without a window manager Wine's X11 driver stalls on every hidden or destroyed window unless
# it leaves them unmanaged (as the tests' prefixes do).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1

# trelvy.ini beside trelvy.exe, as on Windows, with n profiles; the one switched to, Office, is
# the last, so that the name search reads the whole list.
lay() {
  local n=$1 dir=$work/$1
  mkdir -p "$dir"
  cp build-windows/trelvy.exe "$work/win_floor_switch.exe" "$work/win_floor_find.exe" "$dir/"
  # Stripped, as the zip and the installer ship it: Wine maps the build's debug sections too.
  x86_64-w64-mingw32-strip "$dir/trelvy.exe"
  if [ -n "${BASELINE:-}" ]; then
    cp "$BASELINE" "$dir/baseline.exe"
    x86_64-w64-mingw32-strip "$dir/baseline.exe"
  fi
  printf '[Main]\r\nInterval=30\r\n[PROXY]\r\nProxy=0\r\npServer=\r\npPort=0\r\npNoCache=0\r\npUsePass=0\r\npUser=\r\npPass=\r\n' \
    >"$dir/wwwc.start"
  python3 - "$n" "$(winpath "$dir/wwwc.ini")" "$dir/trelvy.ini" <<'PY'
import sys
n, wwwc, path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
out = ["[WINPOS]", "Left=720", "Top=600", "[PROFILE]", f"PROFILE.COUNT={n - 1}"]
out += [f"PROFILE.{i}=Profile {i:05d}" for i in range(n - 1)] + [f"PROFILE.{n - 1}=Office"]
out.append(f"WWWC.INI={wwwc}")
for i in range(n):
    out += [f"[PROFILE.{i}]", "Proxy=1", f"pServer=proxy{i}.example", "pPort=8080",
            "pNoCache=0", "pUsePass=1", f"pUser=user{i}", "pPass=secret"]
open(path, "w", newline="").write("\r\n".join(out) + "\r\n")
PY
}

report() { # json, labels...
  python3 - "$@" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
floor = cpu_floor = None
for label, r in zip(sys.argv[2:], results):
    med = statistics.median(r["times"]) * 1000
    cpu = (r["user"] + r["system"]) * 1000
    floor = floor or med
    cpu_floor = cpu_floor or cpu
    print(f"  {label:30s} median {med:7.1f} ms ({med / floor:4.2f}x)  cpu {cpu:6.1f} ms"
          f" ({cpu / cpu_floor:4.2f}x)  {len(r['times'])} runs")
PY
}

measure() { # n
  local n=$1 dir=$work/$1
  # Both do the same work: from the same wwwc.ini, the same file comes out.
  cp "$dir/wwwc.start" "$dir/wwwc.ini"
  wine "$dir/win_floor_switch.exe" "$(winpath "$dir/trelvy.ini")" Office </dev/null
  cp "$dir/wwwc.ini" "$dir/wwwc.floor"
  cp "$dir/wwwc.start" "$dir/wwwc.ini"
  wine "$dir/trelvy.exe" /s /p office </dev/null
  cmp -s "$dir/wwwc.ini" "$dir/wwwc.floor" || {
    echo "the floor and trelvy.exe wrote different files:" >&2
    diff <(cat -A "$dir/wwwc.floor") <(cat -A "$dir/wwwc.ini") >&2 || true
    exit 1
  }
  # hyperfine splits a command as a shell would: the backslashes of the Windows path are quoted.
  local cmds=("wine $dir/win_floor_switch.exe '$(winpath "$dir/trelvy.ini")' Office"
    "wine $dir/win_floor_find.exe '$(winpath "$dir/trelvy.ini")' Office"
    "wine $dir/trelvy.exe /s /p office")
  local labels=(win_floor_switch "win_floor_switch + FindWindow" "trelvy.exe /s /p")
  if [ -n "${BASELINE:-}" ]; then
    cmds+=("wine $dir/baseline.exe /s /p office")
    labels+=("baseline /s /p")
  fi
  hyperfine -N --warmup 5 --runs "$runs" --export-json "$work/h.json" "${cmds[@]}" >/dev/null
  report "$work/h.json" "${labels[@]}"
}

# Wine's server and services start once, with or without the display; every run keeps to that.
if [ -n "${DISPLAY:-}" ]; then where="on the display $DISPLAY"; else where="no display"; fi
for n in 10 32768; do
  lay "$n"
  echo "$n profiles (trelvy.ini $(stat -c %s "$work/$n/trelvy.ini") bytes), under Wine, $where:"
  measure "$n"
done
