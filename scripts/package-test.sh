#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (any error or warning fails), its binaries
# with hardening-check and its desktop metadata, installs it with apt-get, and as a new user without a display reads the manual
# page, asks for help, version and the profile list, and switches a profile with the installed
# program; then removes the package and the user again.
# Usage: scripts/package-test.sh [build-dir]   (as root)
#        scripts/package-test.sh --ctest        (from CTest: skipped, status 77, unless root)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --ctest ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "skipped: the package check installs with apt-get, as root only"
    exit 77
  fi
  shift
fi
build=${1:-build-package}
cmake --preset package -B "$build" >/dev/null
cmake --build "$build" --target trelvy
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/trelvy_*.deb | head -n 1)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends

# Informational tags are shown but may stay; any error or warning fails the check.
if ! lintian --fail-on error,warning --display-info --no-override "$deb"; then
  echo "lintian: the package has errors or warnings"; exit 1
fi
echo "lintian: no error, no warning"

stage=$(mktemp -d)
user=trelvy-pkg-$$
home=/tmp/$user
cleanup() {
  rm -rf "$stage" "/tmp/runtime-$user"
  if id "$user" >/dev/null 2>&1; then userdel -r "$user" >/dev/null 2>&1 || true; fi
  rm -rf "$home"
  if dpkg-query -W -f='${Status}' trelvy 2>/dev/null | grep -q 'install ok installed'; then
    apt-get remove -y -q trelvy >/dev/null
  fi
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$stage"

# The distribution's hardening in what the package ships (devscripts' hardening-check): PIE,
# the stack protector, checked libc calls, RELRO and BIND_NOW. Control-flow marking is asked
# for only where the C library's own start files carry it (Debian 12's crti.o does not, so no
# program linked here can be marked, whatever its own code was compiled with). The module's
# calls into libc all have sizes that are known to be safe where they are compiled, so the
# compiler needs none of the checked variants that hardening-check looks for: that every file
# of the build was compiled with the checks is read from the build's commands instead.
program_bin=$stage/usr/bin/trelvy
module=$(find "$stage/usr/lib" -name libtrelvy-qt.so)
[ -n "$module" ] || { echo "hardening: no module in the package"; exit 1; }
crti=$(gcc -print-file-name=crti.o)
cf=(--nocfprotection)
if readelf -n "$crti" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK'; then cf=(); fi
hardening-check "${cf[@]}" "$program_bin"
hardening-check "${cf[@]}" --nofortify "$module"
commands=$(grep -c '"command":' "$build/compile_commands.json")
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong; do
  with=$(grep '"command":' "$build/compile_commands.json" | grep -c -e "$flag" || true)
  [ "$with" = "$commands" ] || { echo "hardening: $flag in $with of $commands compile commands"; exit 1; }
done
echo "hardening-check: trelvy and libtrelvy-qt.so hardened"
desktop-file-validate "$stage/usr/share/applications/org.marovin.trelvy.desktop"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.marovin.trelvy.metainfo.xml"
for size in 16 32 48 64 128 256; do
  test -f "$stage/usr/share/icons/hicolor/${size}x${size}/apps/org.marovin.trelvy.png"
done

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$(realpath "$deb")" >/dev/null
command -v trelvy
test -f /usr/share/bash-completion/completions/trelvy

# A new user, without a display: a fresh home, then a settings file in ~/.config/trelvy and
# WWWC's own file.
useradd --create-home --home-dir "$home" --shell /bin/bash "$user"
as_user() { runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
manual=$(as_user MANPAGER=cat MANWIDTH=80 man trelvy)
grep -q 'trelvy - switch the proxy settings of WWWC' <<<"$manual"
grep -q -- '--list' <<<"$manual"
usage=$(as_user trelvy --help)
grep -q '^使い方: trelvy' <<<"$usage"
test "$(as_user trelvy --version)" = "trelvy $(dpkg-deb --field "$deb" Version)"
test -z "$(as_user trelvy --list)"
status=0; as_user trelvy --current 2>/dev/null || status=$?
test "$status" = 2 # no wwwc.ini path yet
test ! -e "$home/.config" # asking wrote nothing

as_user mkdir -p "$home/.config/trelvy"
printf '[Main]\r\nInterval=30\r\n[PROXY]\r\nProxy=0\r\n' | as_user tee "$home/wwwc.ini" >/dev/null
printf '[PROFILE]\nPROFILE.COUNT=1\nPROFILE.0=Office\nPROFILE.1=Home lab\nWWWC.INI=%s\n[PROFILE.0]\nProxy=1\npServer=proxy.example\npPort=3128\npNoCache=0\npUsePass=0\npUser=\npPass=\n' \
  "$home/wwwc.ini" | as_user tee "$home/.config/trelvy/trelvy.ini" >/dev/null
test "$(as_user trelvy --list)" = "$(printf 'Office\nHome lab')"
as_user trelvy /s /p office
test "$(as_user trelvy --current)" = Office
printf '[Main]\r\nInterval=30\r\n[PROXY]\r\nProxy=1\r\npServer=proxy.example\r\npPort=3128\r\npNoCache=0\r\npUsePass=0\r\npUser=\r\npPass=\r\n' > "$home/expected.ini"
if ! cmp -s "$home/wwwc.ini" "$home/expected.ini"; then
  echo "installed program did not switch:"; cat -A "$home/wwwc.ini"; exit 1
fi
echo "installed program switched the profile"

# The installed program loads its window module from where the package put it, by the path it
# was built with: a toolkit setting in the environment has the module make the switch, without
# a display.
as_user tee "$home/wwwc.ini" <<<'[PROXY]' >/dev/null
loaded=$(as_user LD_DEBUG=files QT_SCALE_FACTOR=1 trelvy /s /p office 2>&1 >/dev/null) ||
  { echo "the switch through the window module failed: $loaded"; exit 1; }
if ! grep -q "file=${module#"$stage"} .*dynamically loaded" <<<"$loaded"; then
  echo "the installed program did not load ${module#"$stage"}"; exit 1
fi
grep -q '^pServer=proxy.example' "$home/wwwc.ini"
echo "installed program loaded its window module; removing the package"
