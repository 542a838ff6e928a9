#!/usr/bin/env bash
# Types command lines into a real interactive bash with bash-completion loaded (inside tmux,
# so that readline itself replaces, quotes and closes what the completion offers), presses
# Tab, runs the finished line and checks which profile name a stand-in for the program was
# given. Profiles hold blanks, word-break characters and characters that mean something to
# the shell; each is completed unquoted, inside double quotes and inside single quotes.
# Usage: completion-test.sh <trelvy> <completion file>
set -uo pipefail
program=$(realpath "$1")
completion=$(realpath "$2")
bash_completion=/usr/share/bash-completion/bash_completion
if ! command -v tmux >/dev/null || [ ! -r "$bash_completion" ]; then
  echo "needs tmux and bash-completion"; exit 77
fi
work=$(mktemp -d)
tmux=(tmux -S "$work/tmux" -f /dev/null)
cleanup() {
  "${tmux[@]}" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin" "$work/config/trelvy" "$work/home" "$work/cwd"

# The stand-in notes the command line of each run from the prompt as the program reads it (its
# arguments joined by one blank) and answers --list with the real program.
cat >"$work/bin/trelvy" <<STANDIN
#!/bin/bash
[ -t 2 ] && printf '%s\n' "\$*" >>"$work/runs"
[ "\$*" = --list ] && exec "$program" --list
exit 0
STANDIN
chmod 755 "$work/bin/trelvy"
: >"$work/runs"
: >"$work/prompts"

cat >"$work/rc" <<RC
source $bash_completion
source $completion
PS1='\$ '
unset HISTFILE
PROMPT_COMMAND='echo >>$work/prompts'
cd $work/cwd
RC

settings() { # name...
  {
    echo "[PROFILE]"
    echo "PROFILE.COUNT=$(($# - 1))"
    local i=0 name
    for name in "$@"; do echo "PROFILE.$i=$name"; i=$((i + 1)); done
  } >"$work/config/trelvy/trelvy.ini"
}

# Waits for the shell's next prompt; a line left open (an unclosed quote) is abandoned.
prompts=0
next_prompt() {
  local i
  for ((i = 0; i < 300; i++)); do
    [ "$(wc -l <"$work/prompts")" -gt "$prompts" ] && break
    [ "$i" = 100 ] && "${tmux[@]}" send-keys -t t C-c
    sleep 0.1
  done
  prompts=$(wc -l <"$work/prompts")
  [ "$i" -lt 100 ]
}

"${tmux[@]}" new-session -d -s t -x 250 -y 40 env -i HOME="$work/home" TERM=screen \
  PATH="$work/bin:/usr/bin:/bin" LANG=C.UTF-8 XDG_CONFIG_HOME="$work/config" \
  bash --noprofile --rcfile "$work/rc" -i
next_prompt || { echo "the shell did not start"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Types the text, presses Tab the given number of times and Enter; the command line the
# program got lands in $ran (nothing when it did not run).
type_line() { # tabs text
  local before i
  before=$(wc -l <"$work/runs")
  "${tmux[@]}" send-keys -t t -l "$2"
  for ((i = 0; i < $1; i++)); do "${tmux[@]}" send-keys -t t Tab; done
  "${tmux[@]}" send-keys -t t Enter
  next_prompt || fail "[$2<Tab>] left the line unfinished: $("${tmux[@]}" capture-pane -p -t t | grep . | tail -2)"
  ran=$(tail -n +$((before + 1)) "$work/runs")
}
# The profile name in a command line, read as the program reads it: after "/p" (in any case)
# and one separator character, up to the end or to " /s".
name_in() {
  local lower=${1,,} rest
  [[ $lower == */p* ]] || return 1
  lower=${lower%%/p*}
  rest=${1:${#lower}+3}
  lower=${rest,,}
  [[ $lower == *" /s"* ]] && lower=${lower%%" /s"*} && rest=${rest:0:${#lower}}
  printf '%s' "$rest"
}
# expect <text typed before Tab> <name the program must get>
expect() {
  type_line 1 "$1"
  local got
  got=$(name_in "$ran") || got='(no /p)'
  [ "${got,,}" = "${2,,}" ] || fail "[$1<Tab>] ran with [$ran], which names [$got], expected [$2]"
}

names=("home lab" "a=b c" "x:y z" "it's \"quoted\"" '$(touch pwned)' "wow!x y" "自宅 lab"
  'back\slash' "Office")
settings "${names[@]}"
for name in "${names[@]}"; do
  for quote in '' '"' "'"; do
    expect "trelvy /p $quote${name:0:1}" "$name"
  done
done
for quote in '' '"' "'"; do
  expect "trelvy /p ${quote}home l" "home lab"
  expect "trelvy /p ${quote}a=" "a=b c"
  expect "trelvy /p ${quote}x:" "x:y z"
  expect "trelvy /s /p ${quote}HO" "home lab"
done
expect 'trelvy /p home\ l' "home lab"
expect 'trelvy /p a=b ' "a=b c"
expect 'trelvy /p "x:y" ' "x:y z"
expect 'trelvy /p it\'"'"'s ' "it's \"quoted\""
[ -e "$work/cwd/pwned" ] && fail "a name was run as a command"

# After a whole name come /s and /r, each once wherever it was given, and then nothing.
for typed in 'trelvy /r /p home\ lab :3:/r /p home lab /s' \
  'trelvy /s /p office :3:/s /p office /r' \
  'trelvy /p office /s :1:/p office /s /r' \
  'trelvy /p Office /r :1:/p Office /r /s' \
  'trelvy /p home\ lab /s /r :2:/p home lab /s /r' \
  'trelvy /p home\ lab /:2:/p home lab /' \
  'trelvy /s /r /p office :2:/s /r /p office'; do
  line=${typed%%:*} rest=${typed#*:}
  type_line "${rest%%:*}" "$line"
  [ "$ran" = "${rest#*:}" ] || fail "[$line<Tab>] ran with [$ran]"
done

# The options.
for typed in "--l:--list" "--c:--current" "--a:--add-current" "--t:--tray" "--tray /:--tray /s" "/s /P:/s /P" "/s --l:/s --l" "/s /p:/s /p"; do
  type_line 1 "trelvy ${typed%%:*}"
  [ "$ran" = "${typed#*:}" ] || fail "[trelvy ${typed%%:*}<Tab>] ran with [$ran]"
done

# Without a settings file there is nothing to offer, and nothing is created.
rm -rf "$work/config/trelvy"
type_line 1 'trelvy /p h'
[ "$ran" = "/p h" ] || fail "without settings [trelvy /p h<Tab>] ran with [$ran]"
[ -e "$work/config/trelvy" ] && fail "completion wrote settings"

if [ "$failures" -ne 0 ]; then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "completion: all cases passed"
