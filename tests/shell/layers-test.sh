#!/usr/bin/env bash
# Every include between the source folders points down the layers that docs/architecture.md
# draws; an include that points up or sideways fails with the file and line.
# Usage: layers-test.sh <src folder>
set -euo pipefail
src=$1
declare -A may=(
  [core]="core"
  [platform/posix]="core platform/posix"
  [platform/x11]="core platform/posix platform/x11"
  [platform/win32]="core platform/win32"
  [cli]="cli core platform/posix platform/x11"
  [ui/qt]="ui/qt core platform/posix platform/x11"
  [ui/win32]="ui/win32 core platform/win32"
)
bad=0
while IFS= read -r -d '' file; do
  folder=$(dirname "${file#"$src"/}")
  allowed=${may[$folder]:-}
  if [ -z "$allowed" ]; then
    echo "$file: folder $folder has no place in the layers"
    bad=1
    continue
  fi
  # Only the Qt front end knows the toolkit.
  if [ "$folder" != ui/qt ]; then
    while IFS=: read -r line _; do
      echo "$file:$line: $folder may not include Qt"; bad=1
    done < <(grep -n -E '^#include <Q[A-Za-z]*>' "$file")
  fi
  while IFS=: read -r line target; do
    room=$(dirname "$target")
    case " $allowed " in
    *" $room "*) ;;
    *) echo "$file:$line: $folder may not include $target"; bad=1 ;;
    esac
  done < <(grep -n -o -E '^#include "[a-z0-9/]+/[A-Za-z0-9_]+\.h"' "$file" | sed -E 's/#include "(.*)"/\1/')
done < <(find "$src" -name '*.cpp' -print0 -o -name '*.h' -print0)
exit $bad
