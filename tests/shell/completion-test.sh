#!/usr/bin/env bash
# Sources the bash completion and asks it for completions as bash would after Tab, with
# profiles whose names hold blanks and characters that mean something to the shell.
# Usage: completion-test.sh <trelvy> <completion file>
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/config/trelvy"
ln -s "$(realpath "$program")" "$work/bin/trelvy"
export PATH="$work/bin:$PATH" XDG_CONFIG_HOME="$work/config"
unset DISPLAY WAYLAND_DISPLAY
# shellcheck source=/dev/null
source "$2"

failures=0
settings() { # name...
  {
    echo "[PROFILE]"
    echo "PROFILE.COUNT=$(($# - 1))"
    local i=0 name
    for name in "$@"; do echo "PROFILE.$i=$name"; i=$((i + 1)); done
  } >"$work/config/trelvy/trelvy.ini"
}
# expect "<words as typed, one argument each; the last is the word at the cursor>" -- <replies>
expect() {
  local words=() replies=()
  while [ "$1" != -- ]; do words+=("$1"); shift; done
  shift
  replies=("$@")
  COMP_WORDS=(trelvy "${words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _trelvy trelvy "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  if [ "${COMPREPLY[*]-}" != "${replies[*]-}" ] || [ ${#COMPREPLY[@]} -ne ${#replies[@]} ]; then
    printf 'FAIL: trelvy %s<Tab>\n  expected: %s\n  got:      %s\n' "${words[*]}" \
      "$(printf '[%s] ' "${replies[@]}")" "$(printf '[%s] ' "${COMPREPLY[@]}")"
    failures=$((failures + 1))
  fi
}

settings "Office" "Home lab"
expect "" -- /s /p --help --version --list --current
expect --l -- --list
expect --c -- --current
expect /s "" -- /s /p
expect /p "" -- Office 'Home\ lab'
expect /p h -- 'Home\ lab'
expect /s /p HO -- 'Home\ lab'
expect /p 'home\ l' -- 'Home\ lab'
# Typed as two words, the name still runs to the end of the line; a name may end with /s.
expect /p Home "" -- lab /s
expect /p Home l -- lab
expect /p office / -- /s
expect /p lab -- 
expect /p Office lab -- 

# Whatever the name holds, the inserted text gives the shell back exactly that name and runs
# nothing.
hostile=('$(touch pwned)' "it's \"quoted\"" 'a  b;c&d|e' '`id`*?')
settings "${hostile[@]}"
for name in "${hostile[@]}"; do
  expect /p "${name:0:1}" -- "$(printf '%q' "$name")"
  cd "$work" || exit 1
  eval "set -- ${COMPREPLY[0]}"
  if [ "$#" -ne 1 ] || [ "$1" != "$name" ]; then
    echo "FAIL: the reply for [$name] reads back as [$*]"
    failures=$((failures + 1))
  fi
done
expect /p '\$\(t' -- '\$\(touch\ pwned\)'
expect /p 'a\ ' "" -- 'b\;c\&d\|e' /s
# Unquoted blanks separate arguments, which the program joins with one blank.
expect /p a "" -- '\ b\;c\&d\|e' /s
if [ -e "$work/pwned" ]; then
  echo "FAIL: a name was run"
  failures=$((failures + 1))
fi

# Without a settings file there is nothing to offer, and nothing is created.
rm -rf "$work/config/trelvy"
expect /p "" -- 
if [ -e "$work/config/trelvy" ]; then
  echo "FAIL: completion wrote settings"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "completion: all cases passed"
