#!/usr/bin/env bash
# Every include between the source folders points down the layers that docs/architecture.md
# draws; an include that points up or sideways fails with the file and line.
# Usage: layers-test.sh <src folder>
set -euo pipefail
src=$1
declare -A may=(
  [core]="core"
  [platform/posix]="core platform/posix"
  [resources]="resources core"
  [platform]="platform resources core platform/posix"
  [platform/x11]="core platform/posix platform/x11"
  [platform/win32]="core platform/win32"
  [dialogs]="dialogs platform resources core"
  [settings]="settings dialogs platform platform/posix resources core"
  [app]="app settings dialogs platform platform/x11 platform/posix resources core"
  [cli]="cli core platform/posix platform/x11"
  # The Windows front end: the main window opens the settings window, which reads the context
  # that the program hands every window (win32/AppContext.h).
  [win32]="win32 win32/settings win32/dialogs platform/win32 core"
  [win32/settings]="win32/settings win32/dialogs win32 platform/win32 core"
  [win32/dialogs]="win32/dialogs platform/win32 core"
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
  while IFS=: read -r line target; do
    room=$(dirname "$target")
    case " $allowed " in
    *" $room "*) ;;
    *) echo "$file:$line: $folder may not include $target"; bad=1 ;;
    esac
  done < <(grep -n -o -E '^#include "[a-z0-9/]+/[A-Za-z0-9_]+\.h"' "$file" | sed -E 's/#include "(.*)"/\1/')
done < <(find "$src" -name '*.cpp' -print0 -o -name '*.h' -print0)
exit $bad
