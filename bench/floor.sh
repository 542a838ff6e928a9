#!/usr/bin/env bash
# The command-line switch next to its floor: `trelvy /s /p name` and bench/floor_switch.c doing
# the same file work, with 10 and with 32,768 profiles, without a display (whole-process
# medians with hyperfine, peak memory from the kernel's accounting of each child). Run under
# an X server (xvfb-run) to add the switch under a display. BASELINE=path/to/older/trelvy puts
# another build's figures beside this one's.
# Usage: bench/floor.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target trelvy floor_switch >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM

# A settings file of n profiles; the one switched to, Office, is the last, so that the name
# search reads the whole list. The window's stored position is there as a used program has it.
lay() {
    local n=$1 dir=$work/$1
    mkdir -p "$dir/config/trelvy"
    printf '[PROXY]\r\nProxy=0\r\n' > "$dir/wwwc.ini"
    python3 - "$n" "$dir" <<'PY'
import sys
n, d = int(sys.argv[1]), sys.argv[2]
out = ["[WINPOS]", "Left=720", "Top=600", "[PROFILE]", f"PROFILE.COUNT={n - 1}"]
out += [f"PROFILE.{i}=Profile {i:05d}" for i in range(n - 1)] + [f"PROFILE.{n - 1}=Office"]
out.append(f"WWWC.INI={d}/wwwc.ini")
for i in range(n):
    out += [f"[PROFILE.{i}]", "Proxy=1", f"pServer=proxy{i}.example", "pPort=8080",
            "pNoCache=0", "pUsePass=1", f"pUser=user{i}", "pPass=secret"]
open(f"{d}/config/trelvy/trelvy.ini", "w").write("\r\n".join(out) + "\r\n")
PY
}


report() { # json, size of trelvy.ini, labels...
    python3 - "$@" <<'PY'
import json, statistics, subprocess, sys
results = json.load(open(sys.argv[1]))["results"]
size = int(sys.argv[2])
labels = sys.argv[3:]
def peak(cmd, env):
    # GNU time's own small process forks the command: its figure is the command's alone.
    out = subprocess.run(["env"] + env + ["/usr/bin/time", "-f", "%M"] + cmd,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(out.stderr.strip().splitlines()[-1])
floor = cpu_floor = None
for label, r in zip(labels, results):
    med = statistics.median(r["times"]) * 1000
    # On a shared machine the processor time is the steadier figure.
    cpu = (r["user"] + r["system"]) * 1000
    floor = floor or med
    cpu_floor = cpu_floor or cpu
    env = [] if "display" in label else ["-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"]
    rss = max(peak(r["command"].split(" "), env) for _ in range(3))
    print(f"  {label:24s} median {med:7.1f} ms ({med / floor:4.1f}x)  cpu {cpu:6.1f} ms"
          f" ({cpu / cpu_floor:4.1f}x)  peak RSS {rss / 1024:5.1f} MiB ({rss * 1024 / size:.1f}x the file)")
PY
}

for n in 10 32768; do
    lay "$n"
    dir=$work/$n
    own=$dir/config/trelvy/trelvy.ini
    size=$(stat -c %s "$own")
    echo "$n profiles (trelvy.ini $size bytes), no display:"
    cmds=("$build/bench/floor_switch $own Office" "$build/trelvy /s /p office")
    labels=("floor_switch" "trelvy /p")
    if [ -n "${BASELINE:-}" ]; then
        cmds+=("$BASELINE /s /p office")
        labels+=("baseline /p")
    fi
    XDG_CONFIG_HOME=$dir/config env -u DISPLAY -u WAYLAND_DISPLAY \
        hyperfine -N --warmup 3 --runs "${RUNS:-30}" --export-json "$work/h.json" "${cmds[@]}" >/dev/null
    XDG_CONFIG_HOME=$dir/config report "$work/h.json" "$size" "${labels[@]}"
    if [ -n "${DISPLAY:-}" ]; then
        echo "$n profiles, under the display $DISPLAY:"
        cmds=("$build/bench/floor_switch $own Office" "$build/trelvy /s /p office")
        labels=("floor_switch (display)" "trelvy /p (display)")
        if [ -n "${BASELINE:-}" ]; then
            cmds+=("$BASELINE /s /p office")
            labels+=("baseline /p (display)")
        fi
        XDG_CONFIG_HOME=$dir/config \
            hyperfine -N --warmup 3 --runs "${RUNS:-30}" --export-json "$work/h.json" "${cmds[@]}" >/dev/null
        XDG_CONFIG_HOME=$dir/config report "$work/h.json" "$size" "${labels[@]}"
    fi
done
