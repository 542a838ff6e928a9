#!/usr/bin/env bash
# Every option that `trelvy --help` names is described in the manual page's OPTIONS and in the
# README's command-line table, and neither describes an option the program does not have.
# Usage: docs-test.sh <trelvy> <trelvy.1> <README.md>
set -euo pipefail
usage=$("$1" --help)
manual=$(MANWIDTH=200 man -l "$2" 2>/dev/null)
readme=$(sed -n '/^## Command line/,/^## /p' "$3")

options() { grep -oE '(^|[ ,`])(/[psr]|--?[a-z]+)\b' | tr -d ' ,`' | sort -u; }
# The usage's option column: the lines that begin with two blanks and an option.
from_usage=$(grep -E '^  [-/]' <<<"$usage" | sed -E 's/   .*//' | options)
from_manual=$(sed -n '/^OPTIONS/,/^EXIT STATUS/p' <<<"$manual" | grep -E '^       [-/]' | options)
from_readme=$(grep -E '^\| `' <<<"$readme" | cut -d'|' -f2 | options)

status=0
for source in manual readme; do
  listed=from_$source
  if [ "$from_usage" != "${!listed}" ]; then
    echo "FAIL: the options of --help and of the $source differ:"
    diff <(echo "$from_usage") <(echo "${!listed}") || true
    status=1
  fi
done
[ -n "$from_usage" ] || { echo "FAIL: no options found in --help"; status=1; }
[ "$status" -eq 0 ] && echo "options in --help, the manual page and the README:" $from_usage
exit "$status"
