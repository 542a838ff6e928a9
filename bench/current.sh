#!/usr/bin/env bash
# Whole-process cost of `trelvy --current`, as a panel applet or status bar that polls it every
# few seconds pays it, with 10 and 32,768 profiles. The worst cases: wwwc.ini holds the last
# profile's values (every profile is compared), or no profile's (exit status 1). Time with
# hyperfine, peak memory from the kernel's accounting of each child. No display needed.
# Usage: bench/current.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target trelvy >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
def values(i):
    return {"Proxy": "1", "pServer": f"proxy-{i}.example", "pPort": "8080", "pNoCache": "0",
            "pUsePass": "1", "pUser": f"user {i}", "pPass": f"secret-{i}"}
for n in (10, 32768):
    names = "".join(f"PROFILE.{i}=Profile {i}\n" for i in range(n))
    sections = "".join(f"[PROFILE.{i}]\n" + "".join(f"{k}={v}\n" for k, v in values(i).items())
                       for i in range(n))
    for case, proxy in (("last", values(n - 1)), ("none", dict(values(0), pServer="elsewhere"))):
        folder = f"{work}/{n}-{case}"
        os.makedirs(f"{folder}/trelvy")
        with open(f"{folder}/wwwc.ini", "w", newline="") as f:
            f.write("[Main]\r\nInterval=30\r\n[PROXY]\r\n" +
                    "".join(f"{k}={v}\r\n" for k, v in proxy.items()))
        with open(f"{folder}/trelvy/trelvy.ini", "w") as f:
            f.write(f"[PROFILE]\nPROFILE.COUNT={n - 1}\n{names}WWWC.INI={folder}/wwwc.ini\n"
                    + sections)
PY

commands=()
for n in 10 32768; do
  for case in last none; do
    commands+=("env XDG_CONFIG_HOME=$work/$n-$case $build/trelvy --current")
  done
done
hyperfine -N -i --warmup 3 --runs 30 --export-json "$work/h.json" "${commands[@]}"
python3 - "$work/h.json" "$build" "$work" <<'PY'
import json, subprocess, sys
runs = json.load(open(sys.argv[1]))["results"]
build, work = sys.argv[2], sys.argv[3]
def peak(folder):
    # ru_maxrss of the children so far: run each command alone in a fresh interpreter.
    out = subprocess.run([sys.executable, "-c",
        "import os,resource,subprocess,sys; subprocess.run(sys.argv[2:], env=dict(os.environ, "
        "XDG_CONFIG_HOME=sys.argv[1]), stdout=subprocess.DEVNULL); "
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)",
        folder, build + "/trelvy", "--current"], capture_output=True, text=True)
    return int(out.stdout.strip().splitlines()[-1])
labels = [(10, "last"), (10, "none"), (32768, "last"), (32768, "none")]
for (n, case), run in zip(labels, runs):
    rss = max(peak(f"{work}/{n}-{case}") for _ in range(3))
    what = "match is the last profile" if case == "last" else "no profile matches"
    print(f"--current, {n:>5} profiles, {what:<25}: {run['mean']*1000:7.1f} ms "
          f"± {run['stddev']*1000:.1f}, peak RSS {rss} KiB")
PY
