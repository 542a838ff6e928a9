#!/usr/bin/env bash
# Takes the README's screenshots from the real program under a virtual X server:
# docs/main-window.png and docs/settings-window.png (SCALE=2 for a HiDPI pair in /tmp).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${OUT:-docs}
scale=${SCALE:-1}
binary=${BINARY:-build/trelvy}
[ -x "$binary" ] || bash scripts/build.sh default
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/config/trelvy" "$out"
cat > "$work/config/trelvy/trelvy.ini" <<INI
[WINPOS]
Left=600
Top=600
[PROFILE]
PROFILE.COUNT=2
PROFILE.0=会社 (本社ビル)
PROFILE.1=自宅
PROFILE.2=モバイル回線
WWWC.INI=/home/yamada/WWWC/wwwc.ini
[PROFILE.0]
Proxy=1
pServer=proxy.example.co.jp
pPort=8080
pNoCache=1
pUsePass=1
pUser=yamada
pPass=secret
INI

. scripts/xvfb.sh
start_xvfb "$work" 1280x800x24
export XDG_CONFIG_HOME="$work/config" QT_SCALE_FACTOR=$scale
unset QT_QPA_PLATFORM

find_window() { # title
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  echo "no window titled $1" >&2
  return 1
}

"$binary" &
app=$!
main=$(find_window "Marovin For WWWC")
sleep 0.5
import -window "$main" "$out/main-window.png"
xdotool windowfocus --sync "$main"
xdotool key alt+s
settings=$(find_window "Marovin For WWWC - 設定")
sleep 0.5
import -window "$settings" "$out/settings-window.png"
xdotool windowfocus --sync "$settings" key Escape
sleep 0.3
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo "wrote $out/main-window.png and $out/settings-window.png"
