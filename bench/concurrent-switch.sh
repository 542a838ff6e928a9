#!/usr/bin/env bash
# N copies of `trelvy /s /p office` started together on one 2 MB wwwc.ini (a login script,
# several desktop sessions): wall time until the last one ends, and how many gave up. Each copy holds the file's lock while it reads, edits and writes the 2 MB.
# Runs headless (no X server needed). Usage: bench/concurrent-switch.sh [build-dir] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
rounds=${2:-5}
if [ ! -x "$build/trelvy" ]; then
  cmake --preset bench -B "$build" >/dev/null
  cmake --build "$build" --target trelvy >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/trelvy"
python3 - "$work/wwwc.ini" <<'PY'
import sys
lines = ["[Main]"]
size = 0
i = 0
while size < 2 * 1024 * 1024:
    line = f"Entry{i}=http://www.example.com/page/{i}/index.html"
    lines.append(line)
    size += len(line) + 2
    i += 1
lines += ["[PROXY]", "Proxy=0", "pServer=", ""]
open(sys.argv[1], "w", newline="").write("\r\n".join(lines))
PY
cat > "$work/config/trelvy/trelvy.ini" <<INI
[PROFILE]
PROFILE.COUNT=0
PROFILE.0=Office
WWWC.INI=$work/wwwc.ini
[PROFILE.0]
Proxy=1
pServer=192.168.1.10
pPort=8080
pNoCache=0
pUsePass=0
pUser=
pPass=
INI
export XDG_CONFIG_HOME="$work/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
python3 - "$build/trelvy" "$rounds" <<'PY'
import statistics, subprocess, sys, time
binary, rounds = sys.argv[1], int(sys.argv[2])
print(f"{'N':>3} {'last ends, median':>18} {'worst':>8} {'gave up':>8}")
for n in (1, 4, 16):
    walls, failed = [], 0
    for _ in range(rounds):
        start = time.monotonic()
        procs = [subprocess.Popen([binary, "/s", "/p", "office"], stderr=subprocess.DEVNULL)
                 for _ in range(n)]
        for p in procs:
            failed += p.wait() != 0
        walls.append(time.monotonic() - start)
    print(f"{n:>3} {statistics.median(walls)*1000:>15.0f} ms {max(walls)*1000:>5.0f} ms"
          f" {failed:>5}/{n*rounds}")
PY
