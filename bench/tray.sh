#!/usr/bin/env bash
# What the notification-area icon costs while it waits, with 10 and with 32,768 profiles: the
# processor time it takes over a quiet minute (it looks at both files twice a second), its
# resident memory, and the processor time of one change followed (wwwc.ini switched from
# outside, so that the state is read again). Runs its own X server and tray (Xvfb, trayer).
# Usage: bench/tray.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
quiet=${2:-60}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target trelvy trelvy_qt >/dev/null
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

lay() {
    local n=$1 dir=$work/$1
    mkdir -p "$dir/config/trelvy" "$dir/run"
    chmod 700 "$dir/run"
    printf '[PROXY]\r\nProxy=0\r\n' > "$dir/wwwc.ini"
    python3 - "$n" "$dir" <<'PY'
import sys
n, d = int(sys.argv[1]), sys.argv[2]
out = ["[PROFILE]", f"PROFILE.COUNT={n - 1}"]
out += [f"PROFILE.{i}=Profile {i:05d}" for i in range(n - 1)] + [f"PROFILE.{n - 1}=Office"]
out.append(f"WWWC.INI={d}/wwwc.ini")
for i in range(n):
    out += [f"[PROFILE.{i}]", "Proxy=1", f"pServer=proxy{i}.example", "pPort=8080",
            "pNoCache=0", "pUsePass=1", f"pUser=user{i}", "pPass=secret"]
open(f"{d}/config/trelvy/trelvy.ini", "w").write("\r\n".join(out) + "\r\n")
PY
}

ticks() { # utime + stime of a process, in clock ticks
    awk '{print $14 + $15}' "/proc/$1/stat"
}

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display
sleep 1
trayer --edge bottom --align right --widthtype pixel --width 100 --height 32 >/dev/null 2>&1 &
sleep 1
hz=$(getconf CLK_TCK)
for n in 10 32768; do
    lay "$n"
    dir=$work/$n
    XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/run "$build/trelvy" --tray 2>/dev/null &
    pid=$!
    sleep 5 # started, and the first state read
    start=$(ticks "$pid")
    sleep "$quiet"
    idle=$(($(ticks "$pid") - start))
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    # One change from outside: the same section, other values, renamed over the file.
    before=$(ticks "$pid")
    printf '[PROXY]\r\nProxy=1\r\npServer=proxy0.example\r\npPort=8080\r\npNoCache=0\r\npUsePass=1\r\npUser=user0\r\npPass=secret\r\n' > "$dir/wwwc.new"
    mv "$dir/wwwc.new" "$dir/wwwc.ini"
    sleep 2
    change=$(($(ticks "$pid") - before))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v n="$n" -v idle="$idle" -v q="$quiet" -v hz="$hz" -v rss="$rss" -v change="$change" 'BEGIN {
        printf "  %5d profiles: quiet %4.0f ms of processor time a minute (%.2f%% of one core), RSS %5.1f MiB, one change followed %4.0f ms\n",
               n, idle * 1000 / hz * 60 / q, idle * 100 / hz / q, rss / 1024, change * 1000 / hz }'
done
