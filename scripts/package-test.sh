#!/usr/bin/env bash
# Builds the Debian package, checks its desktop metadata, installs it with apt-get, switches a
# new user's profile with the installed program, and removes the package again.
# Usage: scripts/package-test.sh [build-dir]   (as root)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRELVY_WERROR=ON \
  -DTRELVY_TESTS=OFF -DTRELVY_BENCH=OFF >/dev/null
cmake --build "$build" --target trelvy
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/trelvy_*.deb | head -n 1)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends

stage=$(mktemp -d)
home=$(mktemp -d)
cleanup() {
  rm -rf "$stage" "$home"
  if dpkg-query -W -f='${Status}' trelvy 2>/dev/null | grep -q 'install ok installed'; then
    apt-get remove -y -q trelvy >/dev/null
  fi
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$stage"
desktop-file-validate "$stage/usr/share/applications/org.marovin.trelvy.desktop"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.marovin.trelvy.metainfo.xml"
for size in 16 32 48 64 128 256; do
  test -f "$stage/usr/share/icons/hicolor/${size}x${size}/apps/org.marovin.trelvy.png"
done

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$(realpath "$deb")" >/dev/null
command -v trelvy

# A new user: only a settings file in ~/.config/trelvy and WWWC's own file.
mkdir -p "$home/.config/trelvy"
printf '[Main]\r\nInterval=30\r\n[PROXY]\r\nProxy=0\r\n' > "$home/wwwc.ini"
printf '[PROFILE]\nPROFILE.COUNT=0\nPROFILE.0=Office\nWWWC.INI=%s\n[PROFILE.0]\nProxy=1\npServer=proxy.example\npPort=3128\npNoCache=0\npUsePass=0\npUser=\npPass=\n' \
  "$home/wwwc.ini" > "$home/.config/trelvy/trelvy.ini"
env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 trelvy /s /p office
printf '[Main]\r\nInterval=30\r\n[PROXY]\r\nProxy=1\r\npServer=proxy.example\r\npPort=3128\r\npNoCache=0\r\npUsePass=0\r\npUser=\r\npPass=\r\n' > "$home/expected.ini"
if ! cmp -s "$home/wwwc.ini" "$home/expected.ini"; then
  echo "installed program did not switch:"; cat -A "$home/wwwc.ini"; exit 1
fi
echo "installed program switched the profile; removing the package"
