#!/usr/bin/env bash
# trelvy.exe imports only DLLs that Windows always takes from its own folder (KnownDLLs), whatever
# lies beside the program; every other DLL the program loads itself, from the system's folder.
# Usage: imports-test.sh <trelvy.exe> <objdump>
set -euo pipefail
exe=$1
objdump=${2:-x86_64-w64-mingw32-objdump}
# Windows' KnownDLLs (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs).
known=" advapi32.dll clbcatq.dll combase.dll comdlg32.dll coml2.dll gdi32.dll gdiplus.dll
        imagehlp.dll imm32.dll kernel32.dll msctf.dll msvcrt.dll normaliz.dll nsi.dll ole32.dll
        oleaut32.dll psapi.dll rpcrt4.dll sechost.dll setupapi.dll shcore.dll shell32.dll
        shlwapi.dll user32.dll wldap32.dll ws2_32.dll "
known=" $(echo $known) "
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
[ -n "$imports" ] || { echo "FAIL: no imports read from $exe"; exit 1; }
status=0
for dll in $imports; do
  case "$known" in
  *" $dll "*) ;;
  *) echo "FAIL: $exe imports $dll, which Windows may take from beside the program"; status=1 ;;
  esac
done
[ "$status" -eq 0 ] && echo "imports, all KnownDLLs:" $imports
exit "$status"
