#!/usr/bin/env bash
# Calls the NetworkManager dispatcher example as NetworkManager would (as root, with the
# interface and the action as arguments and CONNECTION_ID in the environment) against the
# built program, for a throw-away user in a throw-away home. Needs root; skips otherwise.
# Usage: dispatcher-test.sh <trelvy> <dispatcher script>
set -uo pipefail
if [ "$(id -u)" != 0 ] || ! command -v useradd >/dev/null; then
  echo "needs root to create a throw-away user"; exit 77
fi
program=$(realpath "$1")
script=$(realpath "$2")
work=$(mktemp -d)
chmod 755 "$work"
user=trelvy-nm-$$
user2=trelvy-nm2-$$
home=$work/home
cleanup() {
  userdel "$user" >/dev/null 2>&1
  userdel "$user2" >/dev/null 2>&1
  rm -rf "/tmp/runtime-$user" # Qt's stand-in for the session's runtime folder
  [ -n "${KEEP:-}" ] && cat "$work/log" "$work/journal"; rm -rf "$work"
}
trap cleanup EXIT
useradd --no-create-home --home-dir "$home" --shell /usr/sbin/nologin --user-group "$user" || exit 1
mkdir -p "$home/.config/trelvy"
uid=$(id -u "$user")

# A stand-in for /usr/bin/trelvy that notes who ran it and with what (and the display it was
# given, if any), then runs the program; or, for a user with a file hang-<uid>, never ends.
cat >"$work/trelvy" <<STANDIN
#!/bin/sh
printf '%s|%s\n' "\$(id -u)" "\$*" >>"$work/calls"
[ -z "\${DISPLAY-}\${WAYLAND_DISPLAY-}\${XAUTHORITY-}" ] ||
  printf '%s|%s\n' "\$(id -u)" "\${DISPLAY-}\${WAYLAND_DISPLAY-}\${XAUTHORITY-}" >>"$work/displays"
[ -e "$work/hang-\$(id -u)" ] && exec sleep 600
exec "$program" "\$@"
STANDIN
chmod 755 "$work/trelvy"
: >"$work/calls"
: >"$work/displays"
chmod 666 "$work/calls" "$work/displays"
echo "$user" >"$work/users"
chmod 644 "$work/users"

printf '[PROXY]\r\nProxy=0\r\n' >"$home/wwwc.ini"
cat >"$home/.config/trelvy/trelvy.ini" <<INI
[PROFILE]
PROFILE.COUNT=2
PROFILE.0=Office
PROFILE.1=Home lab
PROFILE.2=Cafe
WWWC.INI=$home/wwwc.ini
[PROFILE.0]
Proxy=1
pServer=proxy.office
[PROFILE.1]
Proxy=1
pServer=proxy.home
[PROFILE.2]
Proxy=1
pServer=proxy.cafe
INI
hostile1='x"; touch '"$work"'/pwned; echo "'
hostile2='$(touch '"$work"'/pwned2)'
hostile3="it's \`touch $work/pwned3\`"
cat >"$home/.config/trelvy/nm-profiles" <<MAP
# connection=profile
Office Wi-Fi=office
Home=home lab
$hostile1=office
$hostile2=home lab
$hostile3=cafe
Line=one
MAP
chown -R "$user:$user" "$home"
chmod 600 "$home/.config/trelvy/nm-profiles"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
server() { grep -a '^pServer=' "$home/wwwc.ini" | tr -d '\r' | cut -d= -f2-; }
reset() { printf '[PROXY]\r\nProxy=0\r\n' >"$home/wwwc.ini"; chown "$user:$user" "$home/wwwc.ini"; : >"$work/calls"; }
path=/usr/bin:/bin
users_file=$work/users
dispatch() { # action connection-id
  # Bounded only so that a hanging script fails the test rather than stalling it.
  timeout 60 env -i PATH="$path" LANG=C.UTF-8 TRELVY_PROGRAM="$work/trelvy" \
    TRELVY_NM_USERS_FILE="$users_file" TRELVY_NM_TIME_LIMIT=3 CONNECTION_ID="$2" \
    bash "$script" wlan0 "$1" 2>>"$work/log"
  local status=$?
  [ "$status" != 124 ] || echo "the script hung" >>"$work/log"
  return "$status"
}
# expect <why> <action> <connection> <pServer after, or "" for untouched>
expect() {
  reset
  dispatch "$2" "$3" || fail "$1: the script failed"
  local got
  got=$(server)
  if [ "$got" != "$4" ]; then fail "$1: pServer is [$got], expected [$4]"; fi
  if [ -n "$4" ] && ! grep -qx "$uid|/s /p .*" "$work/calls"; then
    fail "$1: not run as the user: $(cat "$work/calls")"
  fi
  if [ -z "$4" ] && [ -s "$work/calls" ]; then fail "$1: the program ran: $(cat "$work/calls")"; fi
}

expect "a mapped connection comes up" up "Office Wi-Fi" proxy.office
expect "the profile's name holds a blank" up "Home" proxy.home
expect "only 'up' switches" down "Office Wi-Fi" ""
expect "an unmapped connection" up "Guest" ""
expect "no connection name" up "" ""
expect "names are compared whole" up "Office" ""
expect "quotes and a command in the name" up "$hostile1" proxy.office
expect "a command substitution in the name" up "$hostile2" proxy.home
expect "an apostrophe and backquotes" up "$hostile3" proxy.cafe
expect "a newline in the name matches no line" up $'Office Wi-Fi\nLine' ""
expect "a newline in the name matches no line" up $'Line\none' ""
for f in pwned pwned2 pwned3; do
  [ -e "$work/$f" ] && fail "a connection name was run as a command ($f)"
done
[ "$(stat -c %U "$home/wwwc.ini")" = "$user" ] || fail "wwwc.ini changed owner"

# The mapping file must be the user's own and written by nobody else.
chown root "$home/.config/trelvy/nm-profiles"
expect "a mapping file owned by someone else" up "Office Wi-Fi" ""
chown "$user" "$home/.config/trelvy/nm-profiles"
chmod 620 "$home/.config/trelvy/nm-profiles"
expect "a mapping file that others may write" up "Office Wi-Fi" ""
chmod 600 "$home/.config/trelvy/nm-profiles"
mv "$home/.config/trelvy/nm-profiles" "$home/.config/trelvy/real-profiles"
ln -s real-profiles "$home/.config/trelvy/nm-profiles"
expect "a mapping file that is a symbolic link" up "Office Wi-Fi" ""
rm "$home/.config/trelvy/nm-profiles"
expect "no mapping file" up "Office Wi-Fi" ""
mv "$home/.config/trelvy/real-profiles" "$home/.config/trelvy/nm-profiles"
expect "the mapping file back in place" up "Office Wi-Fi" proxy.office

# The mapping is read with the user's rights: what they cannot read themselves is not acted
# on, even when it passed the checks.
chmod 200 "$home/.config/trelvy/nm-profiles"
expect "a mapping file its owner may not read" up "Office Wi-Fi" ""
chmod 600 "$home/.config/trelvy/nm-profiles"
# The user swaps the file just after the script has looked at it (here a stand-in for stat
# does the swap at the script's last look): for a link to a file only root may read, or for
# a pipe that nobody writes.
mapping=$home/.config/trelvy/nm-profiles
printf 'Office Wi-Fi=office\n' >"$work/secret"
chmod 600 "$work/secret"
mkdir "$work/wrap"
cat >"$work/wrap/stat" <<WRAP
#!/bin/bash
/usr/bin/stat "\$@"
status=\$?
if [ "\$2" = %a ] && [ "\${*: -1}" = "$mapping" ] && [ -s "$work/swap" ]; then
  mv "$mapping" "$work/saved"
  case \$(cat "$work/swap") in
  link) ln -s "$work/secret" "$mapping" ;;
  fifo) mkfifo -m 600 "$mapping" && chown "$user:$user" "$mapping" ;;
  esac
  : >"$work/swap"
fi
exit \$status
WRAP
chmod 755 "$work/wrap/stat"
path=$work/wrap:/usr/bin:/bin
for swap in link fifo; do
  echo "$swap" >"$work/swap"
  expect "the mapping file swapped for a $swap after the checks" up "Office Wi-Fi" ""
  [ -e "$work/saved" ] || fail "the $swap was not swapped in"
  rm -f "$mapping"
  mv "$work/saved" "$mapping"
done
path=/usr/bin:/bin
expect "the mapping file back again" up "Office Wi-Fi" proxy.office

# A mapping file saved with CR LF line ends (written on Windows, or by an editor set so).
cp -p "$mapping" "$work/lf-profiles"
sed -i 's/$/\r/' "$mapping"
expect "a mapping file with CR LF line ends" up "Office Wi-Fi" proxy.office
expect "a mapping file with CR LF line ends, a blank in the name" up "Home" proxy.home
mv "$work/lf-profiles" "$mapping"

# root is never a user to run as, and a user list that others could write is ignored.
printf 'root\n%s\n' "$user" >"$work/users"
expect "root in the user list" up "Office Wi-Fi" proxy.office
grep -q '^0|' "$work/calls" && fail "the program ran as root"
chmod 666 "$work/users"
expect "a user list that others may write" up "Office Wi-Fi" ""
chmod 644 "$work/users"

# A session with a display, as loginctl tells it: the switch still runs without the display,
# so that no message box waits for an answer, and its messages reach the journal (here a
# stand-in for logger) with the user's name. A mapping to a profile that is not there shows one.
mkdir "$work/session"
cat >"$work/session/loginctl" <<LOGINCTL
#!/bin/sh
case \$1 in
list-sessions) echo "c1 $uid $user seat0" ;;
show-session) printf 'Name=%s\nType=x11\nActive=yes\nDisplay=:7\n' "$user" ;;
esac
LOGINCTL
cat >"$work/session/logger" <<LOGGER
#!/bin/sh
shift 2; [ "\$1" = -- ] && shift
printf '%s\n' "\$*" >>"$work/journal"
LOGGER
chmod 755 "$work/session/loginctl" "$work/session/logger"
JOURNAL=$work/journal
path=$work/session:/usr/bin:/bin
users_file=$work/no-users
printf 'Office Wi-Fi=office\nGuest=nowhere\n' >"$mapping"
: >"$JOURNAL"
expect "a session with a display" up "Office Wi-Fi" proxy.office
reset
dispatch up "Guest" || fail "a profile that is not there: the script failed"
grep -qx "$uid|/s /p nowhere" "$work/calls" || fail "a profile that is not there: not run: $(cat "$work/calls")"
[ ! -s "$work/displays" ] || fail "the program was given a display: $(cat "$work/displays")"
grep -q "^$user: .*設定名が見つかりません" "$JOURNAL" ||
  fail "the program's message did not reach the journal with the user's name: $(cat "$JOURNAL")"

# Each user's switch is bounded: a run that does not end is stopped, said so, and the next
# user's switch is made.
useradd --no-create-home --home-dir "$work/home2" --shell /usr/sbin/nologin --user-group "$user2" || exit 1
uid2=$(id -u "$user2")
mkdir -p "$work/home2/.config/trelvy"
sed "s|$home/wwwc.ini|$work/home2/wwwc.ini|" "$home/.config/trelvy/trelvy.ini" >"$work/home2/.config/trelvy/trelvy.ini"
printf '[PROXY]\r\nProxy=0\r\n' >"$work/home2/wwwc.ini"
printf 'Office Wi-Fi=office\n' >"$work/home2/.config/trelvy/nm-profiles"
chown -R "$user2:$user2" "$work/home2"
chmod 600 "$work/home2/.config/trelvy/nm-profiles"
printf '%s\n%s\n' "$user" "$user2" >"$work/users"
users_file=$work/users
: >"$work/hang-$uid"
: >"$JOURNAL"
reset
dispatch up "Office Wi-Fi" || fail "two users, the first one's run never ends: the script failed"
grep -q "^$uid2|" "$work/calls" || fail "the second user's switch was not made: $(cat "$work/calls")"
grep -a -q '^pServer=proxy.office' "$work/home2/wwwc.ini" || fail "the second user's wwwc.ini was not switched"
grep -q "for $user did not end" "$JOURNAL" || fail "the stopped run was not reported: $(cat "$JOURNAL")"
rm "$work/hang-$uid"

if [ "$failures" -ne 0 ]; then
  echo "$failures dispatcher case(s) failed; the script said:"; cat "$work/log"
  exit 1
fi
echo "dispatcher: all cases passed"
