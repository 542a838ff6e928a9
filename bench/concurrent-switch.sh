#!/usr/bin/env bash
# N copies of `trelvy /s /p office` started together on one 2 MB wwwc.ini (a login script,
# several desktop sessions): wall time until the last one ends, and how many gave up. Each copy holds the file's lock while it reads, edits and writes the 2 MB.
# Run as root, a second table does the same with two throw-away users in a sticky folder (mode
# 1777): the file (0666) and a lock its killed writer left are the first user's, who replaces
# the file by rename; the second user writes it in place. Half the copies are each user's, each
# user to a profile of its own, and a round whose file is no whole profile's counts as torn.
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
users=()
cleanup() {
  for user in "${users[@]}"; do userdel "$user" >/dev/null 2>&1; done
  rm -rf "$work"
}
trap cleanup EXIT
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

[ "$(id -u)" = 0 ] && command -v useradd >/dev/null || exit 0
chmod 755 "$work"
mkdir -m 1777 "$work/shared"
for user in trelvy-bench-a-$$ trelvy-bench-b-$$; do
  useradd --no-create-home --home-dir "$work/home-$user" --shell /usr/sbin/nologin \
    --user-group "$user"
  users+=("$user")
  mkdir -p "$work/home-$user/.config/trelvy"
  {
    printf '[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=Mine\nWWWC.INI=%s\n' "$work/shared/wwwc.ini"
    printf '[PROFILE.0]\nProxy=1\npServer=%s.example\npPort=8080\n' "$user"
  } >"$work/home-$user/.config/trelvy/trelvy.ini"
  chown -R "$user:$user" "$work/home-$user"
done
echo
echo "two users in a sticky folder, the owner's lock left behind"
python3 - "$build/trelvy" "$rounds" "$work" "${users[@]}" <<'PY'
import os, pwd, shutil, statistics, subprocess, sys, time
binary, rounds, work, owner, other = sys.argv[1], int(sys.argv[2]), *sys.argv[3:]
wwwc = f"{work}/shared/wwwc.ini"
uid = {u: pwd.getpwnam(u).pw_uid for u in (owner, other)}
def fresh():
    for name in (wwwc, wwwc + ".lock"):
        if os.path.lexists(name):
            os.remove(name)
    shutil.copy(f"{work}/wwwc.ini", wwwc)
    os.chown(wwwc, uid[owner], uid[owner]); os.chmod(wwwc, 0o666)
    dead = os.fork()  # a process id that is gone
    if dead == 0:
        os._exit(0)
    os.waitpid(dead, 0)
    with open(wwwc + ".lock", "w") as lock:
        lock.write(f"{dead}\ntrelvy\n{os.uname().nodename}\n")
    os.chown(wwwc + ".lock", uid[owner], uid[owner]); os.chmod(wwwc + ".lock", 0o644)
def run(user):
    return subprocess.Popen(["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups",
                             "env", "-i", f"HOME={work}/home-{user}", "PATH=/usr/bin:/bin",
                             binary, "/s", "/p", "mine"], stderr=subprocess.DEVNULL)
whole = []
for user in (owner, other):
    fresh(); run(user).wait(); whole.append(open(wwwc, "rb").read())
print(f"{'N':>3} {'last ends, median':>18} {'worst':>8} {'gave up':>8} {'torn':>6}")
for n in (2, 6, 16):
    walls, failed, torn = [], 0, 0
    for _ in range(rounds):
        fresh()
        start = time.monotonic()
        procs = [run(owner if i % 2 else other) for i in range(n)]
        for p in procs:
            failed += p.wait() != 0
        walls.append(time.monotonic() - start)
        torn += open(wwwc, "rb").read() not in whole
    print(f"{n:>3} {statistics.median(walls)*1000:>15.0f} ms {max(walls)*1000:>5.0f} ms"
          f" {failed:>5}/{n*rounds} {torn:>3}/{rounds}")
PY
