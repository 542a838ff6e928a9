#!/usr/bin/env bash
# The Windows packages' check, under Wine in a fresh prefix of its own: makes the installer and
# the portable zip with CPack, installs silently, runs the installed `trelvy.exe --version` with
# its output redirected to a file, uninstalls silently and checks that nothing of the program is
# left (files, Start-menu entry, uninstall key, the icon's start at logon), once without and once
# with a trelvy.ini of the user's, which stays. Then unpacks the zip and runs the program from
# there, and reads its hardening back: address-space randomisation, no-execute data, the stack
# protector linked in, and no DLL but the system's. Both packages' README.txt must be the Windows
# guide as Notepad shows it, and the installer, the uninstaller and the program must carry the
# program's icon at every size (checked with icon-check, trelvy_icon_check.exe).
# Usage: install-test.sh build-windows-dir version [cpack [icon-check [objdump [nm]]]]
set -Eeuo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
build=$(realpath "$1")
version=$2
cpack=${3:-cpack}
icon_check=${4:-}
objdump=${5:-x86_64-w64-mingw32-objdump}
nm=${6:-x86_64-w64-mingw32-nm}

work=$(mktemp -d)
# No Mono or Gecko (their installers would ask in a window), and no menu entries of the
# installed shortcuts on this machine's desktop.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$build" && "$cpack" -G "ZIP;NSIS" -B "$work/packages" >/dev/null)
setup=$work/packages/trelvy-$version-win64.exe
zip=$work/packages/trelvy-$version-win64.zip
[ -f "$setup" ] || fail "no installer $setup"
[ -f "$zip" ] || fail "no zip $zip"

# Every Wine program here has its output away from CTest's pipe, except where a test reads it,
# and Wine's server ends on its own a few seconds after the last program: `wineserver -w` then
# waits for everything that a run started, the uninstaller's copy of itself in the temporary
# folder among them, and leaves the registry saved in the prefix's files.
quiet() { "$@" </dev/null >/dev/null 2>&1; }
settle() { wineserver -w; }
mkdir -p "$WINEPREFIX"
quiet wineboot -i || true
# On an X server without a window manager (CI's), Wine's X11 driver waits about 2 s for every
# window hidden or destroyed unless it leaves them unmanaged.
quiet wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
settle

unix_path() { # a Windows folder variable of the current user, as a path here
  local value
  value=$(wine cmd /c echo "%$1%" 2>/dev/null </dev/null | tr -d '\r')
  winepath -u "$value" 2>/dev/null </dev/null
}
programs=$(unix_path LOCALAPPDATA)/Programs
installed="$programs/Marovin For WWWC"
shortcut="$(unix_path APPDATA)/Microsoft/Windows/Start Menu/Programs/Marovin For WWWC.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\trelvy'
settle

# README.txt is the Windows guide, as Notepad shows it: UTF-8 with a byte-order mark, CR LF line
# ends, the Japanese heading first; nothing of the Linux program's README.
check_guide() {
  local file=$1
  [ "$(head -c 3 "$file" | od -An -tx1 | tr -d ' \n')" = efbbbf ] || fail "$file: no byte-order mark"
  [ "$(grep -c $'\r$' "$file")" = "$(wc -l <"$file")" ] || fail "$file: a line does not end in CR LF"
  head -n 1 "$file" | grep -q 'Windows 版の使い方' || fail "$file: not the guide: $(head -n 1 "$file")"
  ! grep -q -i -E 'apt-get|GNOME|NetworkManager' "$file" || fail "$file: the Linux README"
}

# The first icon of each file at every size Windows asks for, and the same images in each.
check_icons() {
  [ -n "$icon_check" ] || return 0
  local files=() file
  for file in "$@"; do files+=("$(winepath -w "$file" 2>/dev/null </dev/null)"); done
  wine "$icon_check" "${files[@]}" </dev/null 2>/dev/null || fail "the icons differ or do not load"
}

reg_value() { # name: the value in the uninstall key as last read, or nothing
  sed -n -E "s/^ +$1 +REG_[A-Z_]+ +//p" "$work/key.txt"
}
listing() { (cd "$1" && find . -mindepth 1 | sort | tr '\n' ' '); }

install() {
  quiet wine "$setup" /S || fail "the installer failed"
  settle
  [ "$(listing "$installed")" = "./LICENSE.txt ./README.txt ./Uninstall.exe ./trelvy.exe ${1:-}" ] ||
    fail "installed: $(listing "$installed")"
  [ -f "$shortcut" ] || fail "no Start-menu entry: $shortcut"
  wine reg query "$key" 2>/dev/null </dev/null | tr -d '\r' >"$work/key.txt" ||
    fail "no uninstall key $key"
  [ "$(reg_value DisplayName)" = "Marovin For WWWC" ] || fail "DisplayName: $(reg_value DisplayName)"
  [ "$(reg_value DisplayVersion)" = "$version" ] || fail "DisplayVersion: $(reg_value DisplayVersion)"
  local where
  where=$(winepath -u "$(reg_value InstallLocation)" 2>/dev/null </dev/null) ||
    fail "winepath failed on InstallLocation $(reg_value InstallLocation)"
  [ "$where" -ef "$installed" ] || fail "InstallLocation: $(reg_value InstallLocation)"
  [ "$(reg_value QuietUninstallString)" = "\"$(reg_value InstallLocation)\\Uninstall.exe\" /S" ] ||
    fail "QuietUninstallString: $(reg_value QuietUninstallString)"
  settle
}

uninstall() {
  quiet wine "$installed/Uninstall.exe" /S || fail "the uninstaller failed"
  settle
  [ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
  # Nothing of the program in the registry, current user's or machine's (a per-user install
  # writes no machine key at all).
  if grep -i -n -E 'trelvy|Marovin' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg"; then
    fail "registry entries are left"
  fi
  # Nor any file of it in the prefix, but for the user's settings where said.
  local left
  left=$(cd "$WINEPREFIX/drive_c" && find . -iname '*trelvy*' -o -iname '*Marovin*' | sort | tr '\n' ' ')
  [ "$left" = "${1:-}" ] || fail "left behind: $left"
}

# Installed, run, uninstalled: nothing left, the folder gone too.
install
check_guide "$installed/README.txt"
check_icons "$installed/trelvy.exe" "$setup" "$installed/Uninstall.exe"
settle
wine "$installed/trelvy.exe" --version >"$work/version.txt" 2>/dev/null </dev/null ||
  fail "trelvy.exe --version ended with status $?"
settle
[ "$(tr -d '\r' <"$work/version.txt")" = "trelvy $version" ] ||
  fail "trelvy.exe --version printed: $(cat -A "$work/version.txt")"
# --version writes no file, trelvy.ini neither.
[ "$(listing "$installed")" = "./LICENSE.txt ./README.txt ./Uninstall.exe ./trelvy.exe " ] ||
  fail "after --version: $(listing "$installed")"
# The icon's start at logon as its menu writes it, and the icon's lock: the uninstaller takes
# both away.
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
quiet wine reg add "$run_key" /v 'Marovin For WWWC' /t REG_SZ \
  /d "\"$(winepath -w "$installed/trelvy.exe" 2>/dev/null </dev/null)\" --tray" /f ||
  fail "the Run value could not be written"
mkdir -p "$(unix_path LOCALAPPDATA)/Marovin For WWWC"
: >"$(unix_path LOCALAPPDATA)/Marovin For WWWC/tray.lock"
settle
grep -q -F '"Marovin For WWWC"=' "$WINEPREFIX/user.reg" || fail "the Run value is not in the registry"
uninstall
[ ! -e "$installed" ] || fail "the program's folder is left: $(listing "$installed")"
echo "installed (the guide and the icons checked), ran trelvy.exe --version, uninstalled: nothing left, the Run value neither"

# With the user's profiles beside the program: an update keeps them, and so does uninstalling,
# byte for byte; the folder stays for them alone.
mkdir -p "$installed"
printf '[PROFILE]\r\nPROFILE.COUNT=0\r\nPROFILE.0=Office\r\n' >"$work/trelvy.ini"
cp "$work/trelvy.ini" "$installed/trelvy.ini"
install "./trelvy.ini "
install "./trelvy.ini "
# A write cut short leaves its temporary copy and lock file: they go.
printf '[PROFILE]\r\n' >"$installed/trelvy.ini.123456.tmp"
: >"$installed/trelvy.ini.lock"
left=./$(realpath --relative-to="$WINEPREFIX/drive_c" "$installed")
uninstall "$left $left/trelvy.ini "
cmp "$work/trelvy.ini" "$installed/trelvy.ini" || fail "trelvy.ini changed"
echo "installed over the user's trelvy.ini twice, uninstalled: trelvy.ini kept, nothing else left"

# The portable zip: one folder with the program, README and licence, which runs from there.
mkdir "$work/portable"
(cd "$work/portable" && unzip -q "$zip")
folder=$work/portable/trelvy-$version-win64
[ "$(listing "$folder")" = "./LICENSE.txt ./README.txt ./trelvy.exe " ] ||
  fail "the zip holds: $(listing "$work/portable")"
check_guide "$folder/README.txt"
wine "$folder/trelvy.exe" --version >"$work/version.txt" 2>/dev/null </dev/null ||
  fail "the zip's trelvy.exe --version ended with status $?"
settle
[ "$(tr -d '\r' <"$work/version.txt")" = "trelvy $version" ] ||
  fail "the zip's trelvy.exe --version printed: $(cat -A "$work/version.txt")"
echo "the portable zip's trelvy.exe runs"

# As shipped: randomised addresses (a dynamic base, high-entropy ones) and no-execute data; only
# the system's DLLs (the C++ runtime, threads and the stack protector's libssp are linked in).
"$objdump" -p "$folder/trelvy.exe" >"$work/headers.txt"
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
  grep -q -w "$flag" "$work/headers.txt" || fail "trelvy.exe is not marked $flag"
done
dlls=$(sed -n -E 's/^[[:space:]]*DLL Name: //p' "$work/headers.txt" | tr '[:upper:]' '[:lower:]' | sort | tr '\n' ' ')
for dll in $dlls; do
  case $dll in
  kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | msvcrt.dll) ;;
  *) fail "trelvy.exe needs $dll beside the system's DLLs ($dlls)" ;;
  esac
done
# The stripped copy names no symbol: the build's own shows the stack protector linked in.
"$nm" "$build/trelvy.exe" >"$work/symbols.txt"
grep -q -w -E '[Tt] __stack_chk_fail' "$work/symbols.txt" || fail "trelvy.exe has no stack protector"
echo "trelvy.exe: dynamic base, high-entropy addresses, no-execute data, the stack protector, system DLLs only"
