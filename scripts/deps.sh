#!/usr/bin/env bash
# Installs what building, running and testing trelvy needs on Debian 12 (run as root).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libxcb1-dev libxcb-icccm4-dev
  fonts-ipafont-gothic
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool xclip locales tmux bash-completion trayer
  hyperfine time appstream desktop-file-utils devscripts dpkg-dev file imagemagick lintian man-db
  wine wine64 g++-mingw-w64-x86-64 gcc-mingw-w64-x86-64-win32 nsis unzip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
