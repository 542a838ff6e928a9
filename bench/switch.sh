#!/usr/bin/env bash
# Whole-process cost of `trelvy /s /p name` (no WWWC running) next to a bare Qt program that
# only creates its application object: time with hyperfine, peak memory from the kernel's
# accounting of each child. Run under an X server (xvfb-run) or without one (headless mode).
# Usage: bench/switch.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target trelvy bare_qt >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/trelvy"
printf '[PROXY]\nProxy=0\n' > "$work/wwwc.ini"
cat > "$work/config/trelvy/trelvy.ini" <<INI
[WINPOS]
Left=720
Top=600
[PROFILE]
PROFILE.COUNT=1
PROFILE.0=Office
PROFILE.1=Home
WWWC.INI=$work/wwwc.ini
[PROFILE.0]
Proxy=1
pServer=192.168.1.10
pPort=80
pNoCache=0
pUsePass=0
pUser=
pPass=
[PROFILE.1]
Proxy=0
pServer=
pPort=0
pNoCache=0
pUsePass=0
pUser=
pPass=
INI
export XDG_CONFIG_HOME="$work/config"
unset QT_QPA_PLATFORM
hyperfine -N --warmup 5 --runs 40 --export-json "$work/h.json" \
  "$build/trelvy /s /p office" "$build/bench/bare_qt"
python3 - "$work/h.json" "$build" <<'PY'
import json, resource, subprocess, sys
runs = json.load(open(sys.argv[1]))["results"]
switch, bare = runs[0]["mean"], runs[1]["mean"]
def peak(cmd):
    # ru_maxrss of the children so far: run each command alone in a fresh interpreter.
    out = subprocess.run([sys.executable, "-c",
        "import resource,subprocess,sys; subprocess.run(sys.argv[1:]); "
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)"] + cmd,
        capture_output=True, text=True)
    return int(out.stdout.strip().splitlines()[-1])
b = sys.argv[2]
ms = max(peak([b + "/trelvy", "/s", "/p", "office"]) for _ in range(3))
mb = max(peak([b + "/bench/bare_qt"]) for _ in range(3))
print(f"time: switch {switch*1000:.1f} ms, bare Qt {bare*1000:.1f} ms, ratio {switch/bare:.2f} (limit 1.5)")
print(f"peak RSS: switch {ms} KiB, bare Qt {mb} KiB, ratio {ms/mb:.2f} (limit 1.3)")
PY
