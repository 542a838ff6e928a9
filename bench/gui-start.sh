#!/usr/bin/env bash
# The window's start: from starting `trelvy` (no argument) to its main window being shown on the
# X server, as a user clicking its menu entry waits for it. Median of RUNS starts, each timed
# from the exec to the window's map, as xdotool sees it. BASELINE=path/to/older/trelvy puts another
# build's figure beside this one's. Run under an X server (xvfb-run).
# Usage: bench/gui-start.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target trelvy >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/trelvy"
printf '[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=Office\nPROFILE.1=Home\n' > "$work/config/trelvy/trelvy.ini"

start() { # program -> milliseconds until its window is shown
    python3 - "$1" <<'PY'
import subprocess, sys, time
t0 = time.monotonic()
p = subprocess.Popen([sys.argv[1]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
# xdotool's own --sync looks only every half second: asked in a loop, the window is seen within
# a few milliseconds of its map.
while time.monotonic() - t0 < 30:
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(p.pid)],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if found.stdout.strip():
        break
    time.sleep(0.005)
print(f"{(time.monotonic() - t0) * 1000:.1f}")
p.kill()
p.wait()
PY
}

for program in "$build/trelvy" ${BASELINE:+"$BASELINE"}; do
    times=()
    for _ in $(seq "${RUNS:-15}"); do
        times+=("$(XDG_CONFIG_HOME=$work/config start "$program")")
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    echo "  $program: main window shown after $median ms (median of ${#times[@]})"
done
