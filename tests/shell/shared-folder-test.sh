#!/usr/bin/env bash
# Two throw-away users switching one wwwc.ini in a shared sticky folder (mode 1777) with the
# built program, as `trelvy /s /p NAME` from their own trelvy.ini:
# - writers of both users at once, the file's owner meeting the lock its killed writer left
#   (it replaces the file by rename; the other user, who may not, writes it in place): every
#   run says it switched, and every round ends in one whole profile's file;
# - something of the other user's at the lock file's name (a folder, a FIFO, a link that leads
#   nowhere) blocks no switch;
# - a link that the other user made in the middle of the path, in a folder of theirs, is not
#   followed: the switch fails with the usual message and writes nothing.
# Needs root; skips otherwise. Usage: shared-folder-test.sh <trelvy> [rounds]
set -uo pipefail
if [ "$(id -u)" != 0 ] || ! command -v useradd >/dev/null; then
  echo "needs root to create throw-away users"; exit 77
fi
program=$(realpath "$1")
rounds=${2:-40}
work=$(mktemp -d)
chmod 755 "$work"
owner=trelvy-own-$$
other=trelvy-oth-$$
cleanup() {
  userdel "$owner" >/dev/null 2>&1
  userdel "$other" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
for user in "$owner" "$other"; do
  useradd --no-create-home --home-dir "$work/home-$user" --shell /usr/sbin/nologin \
    --user-group "$user" || exit 1
done
shared=$work/shared
mkdir -m 1777 "$shared"
wwwc=$shared/wwwc.ini

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Each user's trelvy.ini: three profiles of their own, each with seven values of its own.
# settings <user> <wwwc.ini path> <first profile number>
settings() {
  local home=$work/home-$1 n
  mkdir -p "$home/.config/trelvy"
  {
    printf '[PROFILE]\r\nPROFILE.COUNT=2\r\n'
    for n in 0 1 2; do printf 'PROFILE.%d=p%d\r\n' "$n" $(($3 + n)); done
    printf 'WWWC.INI=%s\r\n' "$2"
    for n in 0 1 2; do
      local p=$(($3 + n))
      printf '[PROFILE.%d]\r\nProxy=1\r\npServer=proxy%d.example\r\npPort=80%d\r\n' "$n" "$p" "$p"
      printf 'pNoCache=%d\r\npUsePass=1\r\npUser=user%d\r\npPass=secret%d\r\n' $((p % 2)) "$p" "$p"
    done
  } >"$home/.config/trelvy/trelvy.ini"
  chown -R "$1:$1" "$home"
  chmod -R go-rwx "$home"
}
settings "$owner" "$wwwc" 0
settings "$other" "$wwwc" 3
# switch <user> <profile>: the program as that user would run it from a script.
switch() {
  setpriv --reuid="$1" --regid="$1" --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$work/home-$1" LANG=C.UTF-8 "$program" /s /p "$2"
}

# About 1 MB as WWWC keeps it, [PROXY] in the middle.
awk 'BEGIN {
  printf "[Main]\r\n"
  for (i = 0; i < 9000; i++) printf "Entry%d=http://www.example.com/page/%d/index.html\r\n", i, i
  printf "[PROXY]\r\nProxy=0\r\npServer=\r\npPort=0\r\npNoCache=0\r\npUsePass=0\r\npUser=\r\npPass=\r\n"
  printf "[Other]\r\n"
  for (i = 0; i < 9000; i++) printf "Later%d=http://www.example.com/page/%d/index.html\r\n", i, i
}' >"$work/base.ini"
fresh() { # a fresh shared wwwc.ini of the owner's that everybody may write
  rm -rf "$wwwc" "$wwwc.lock" "$wwwc.lock.rmlock"
  cp "$work/base.ini" "$wwwc"
  chown "$owner:$owner" "$wwwc"
  chmod 666 "$wwwc"
}
# What each profile's switch alone makes of the file.
for p in 0 1 2 3 4 5; do
  fresh
  user=$owner; [ "$p" -ge 3 ] && user=$other
  switch "$user" "p$p" || fail "p$p alone did not switch"
  cp "$wwwc" "$work/result-$p"
done
cmp -s "$work/result-0" "$work/base.ini" && fail "a switch wrote nothing"
cmp -s "$work/result-0" "$work/result-3" && fail "two profiles wrote the same"

# Writers of both users at once, the owner's lock left behind by a killed writer.
dead=$(sh -c 'echo $$')
torn=0
for ((round = 0; round < rounds; round++)); do
  fresh
  if ((round % 2)); then : >"$wwwc.lock"; else printf '%s\ntrelvy\n%s\n' "$dead" "$(hostname)" >"$wwwc.lock"; fi
  chown "$owner:$owner" "$wwwc.lock"
  chmod 644 "$wwwc.lock"
  pids=()
  for p in 0 3 1 4 2 5; do
    user=$owner; [ "$p" -ge 3 ] && user=$other
    switch "$user" "p$p" 2>>"$work/log" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "round $round: a switch failed"; done
  whole=
  for p in 0 1 2 3 4 5; do cmp -s "$wwwc" "$work/result-$p" && whole=$p; done
  if [ -z "$whole" ]; then
    torn=$((torn + 1))
    cp "$wwwc" "$work/torn-$round"
  fi
done
[ "$torn" = 0 ] || fail "$torn of $rounds rounds left a file that is no whole profile's"

# Something of the other user's at the lock file's name blocks nothing, and stays.
for kind in folder fifo link; do
  fresh
  case $kind in
  folder) mkdir "$wwwc.lock" ;;
  fifo) mkfifo "$wwwc.lock" ;;
  link) ln -s nowhere.ini "$wwwc.lock" ;;
  esac
  chown -h "$other:$other" "$wwwc.lock"
  switch "$owner" p1 2>>"$work/log" || fail "their $kind at the lock's name: no switch"
  cmp -s "$wwwc" "$work/result-1" || fail "their $kind at the lock's name: not switched"
  [ -e "$shared/nowhere.ini" ] && fail "their $kind at the lock's name: its target was made"
  [ -L "$wwwc.lock" ] || [ -e "$wwwc.lock" ] || fail "their $kind at the lock's name was removed"
done
rm -rf "$wwwc.lock"

# A link of the other user's in the middle of the path, in a folder of theirs, to a folder of
# the owner's.
mkdir -m 700 "$work/mine"
cp "$work/base.ini" "$work/mine/wwwc.ini"
chown -R "$owner:$owner" "$work/mine"
mkdir -m 755 "$work/theirs"
ln -s ../mine "$work/theirs/sub"
chown -h "$other:$other" "$work/theirs" "$work/theirs/sub"
settings "$owner" "$work/theirs/sub/wwwc.ini" 0
switch "$owner" p1 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "through their link: exit status $status"
grep -q "wwwc.ini に書き込めませんでした。" "$work/err" || fail "through their link: $(cat "$work/err")"
cmp -s "$work/mine/wwwc.ini" "$work/base.ini" || fail "through their link: the file was written"
[ "$(ls -A "$work/mine")" = wwwc.ini ] || fail "through their link: $(ls -A "$work/mine")"

if [ "$failures" -ne 0 ]; then
  echo "$failures shared-folder case(s) failed; the program said:"; cat "$work/log"
  exit 1
fi
echo "shared folder: all cases passed"
