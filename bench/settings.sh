#!/usr/bin/env bash
# Opening the settings window with 1,000 and 32,768 profiles: Google Benchmark's times (with
# the fitted growth), the peak memory of each case in a process of its own, and the peak
# memory of the real program, started under a virtual X server, once its settings window is
# open with 32,768 profiles.
# Usage: bench/settings.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target bench_settings trelvy -- -j2
"$build/bench/bench_settings" --benchmark_min_time=0.5
for n in 1000 32768; do "$build/bench/bench_settings" --peak-rss=$n; done

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/config/trelvy"
python3 - "$work/config/trelvy/trelvy.ini" <<'PY'
import sys
n = 32768
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("[PROFILE]\nPROFILE.COUNT=%d\n" % (n - 1))
    f.writelines("PROFILE.%d=拠点 %d\n" % (i, i) for i in range(n))
    for i in range(n):
        f.write("[PROFILE.%d]\nProxy=1\npServer=proxy%d.example.jp\npPort=8080\npNoCache=0\n"
                "pUsePass=1\npUser=user%d\npPass=pw%d\n" % (i, i, i, i))
PY
. scripts/xvfb.sh
start_xvfb "$work" 1280x1024x24
export XDG_CONFIG_HOME="$work/config"
unset QT_QPA_PLATFORM
"$build/trelvy" &
pid=$!
for _ in $(seq 100); do
  main=$(xdotool search --onlyvisible --name '^Marovin For WWWC$' 2>/dev/null | head -n 1 || true)
  [ -n "$main" ] && break; sleep 0.1
done
start=$(date +%s%N)
xdotool windowfocus --sync "$main" key alt+s
for _ in $(seq 300); do
  xdotool search --onlyvisible --name '^Marovin For WWWC - 設定$' >/dev/null 2>&1 && break; sleep 0.05
done
end=$(date +%s%N)
echo "real program, 32768 profiles: settings window shown after $(( (end - start) / 1000000 )) ms;" \
     "$(grep VmHWM /proc/$pid/status | tr -s ' ')"
kill $pid
