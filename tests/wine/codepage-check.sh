#!/usr/bin/env bash
# The code page of wwwc.ini against Wine's, in locales built for the run (LOCPATH, no system
# locale needed).
#   codepage-check.sh table  <cp_probe.exe> <codepage_dump>
#     For each locale setting, Wine's GetACP() and the program's table must agree.
#   codepage-check.sh switch <cp_probe.exe> <trelvy>
#     Under a Japanese UTF-8 locale, a switch writes a Japanese user name that a Win32 program
#     reads back as written, and refuses one that WWWC's code page cannot hold.
set -euo pipefail
# A step that fails says which, so that a failure in CI can be read from its log.
trap 'echo "codepage-check: line $LINENO failed: $BASH_COMMAND" >&2' ERR
mode=$1 probe=$2 program=$3
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/locale" "$WINEPREFIX"

# Real locales for the codesets that matter; Wine and the table look only at a locale's name
# and whether the C library loads it, so the other names are copies of one of them.
build() { localedef -i "$1" -f "$2" "$work/locale/$3" 2>/dev/null || test -f "$work/locale/$3/LC_CTYPE"; }
build ja_JP UTF-8 ja_JP.UTF-8
build ja_JP EUC-JP ja_JP.eucJP
build en_US UTF-8 en_US.UTF-8

# One command under a clean environment with these locale variables (and the sanitizers'
# settings of a sanitizer build).
run() {
  local vars=() ; while [ "$1" != -- ]; do vars+=("$1"); shift; done; shift
  local keep=()
  for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!name:-}" ] && keep+=("$name=${!name}")
  done
  env -i "${keep[@]}" PATH="$PATH" HOME="$work" WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" LOCPATH="$work/locale" "${vars[@]}" "$@"
}
# The probe under Wine; a start that fails while Wine is still setting the prefix up (seen now
# and then on a loaded machine) is tried again once before it counts.
wine_probe() {
  local vars=() ; while [ "$1" != -- ]; do vars+=("$1"); shift; done; shift
  local out
  if out=$(run "${vars[@]}" -- wine "$probe" "$@" 2>/dev/null); then printf '%s' "$out"; return; fi
  sleep 1
  run "${vars[@]}" -- wine "$probe" "$@" 2>/dev/null
}
# One wineserver for the whole run: each Wine start then takes a fraction of a second.
wineserver -p 120
wine_probe LANG=C -- acp >/dev/null

status=0
case $mode in
table)
  build ja_JP SHIFT_JIS ja_JP.SJIS
  for name in ja_JP.utf8 ja_JP ja ja_US.UTF-8 en_JP.UTF-8 de_DE de_DE.UTF-8 de_DE.UTF-8@euro \
      fr_FR.UTF-8 ru_RU.UTF-8 ru_RU.KOI8-R uk_UA.UTF-8 zh_CN zh_CN.UTF-8 zh_SG.UTF-8 zh_TW \
      zh_TW.UTF-8 zh_HK.UTF-8 ko_KR.EUC-KR ko_KR.UTF-8 th_TH.UTF-8 vi_VN.UTF-8 pl_PL.UTF-8 \
      cs_CZ.UTF-8 el_GR.UTF-8 tr_TR.UTF-8 he_IL.UTF-8 ar_EG.UTF-8 fa_IR.UTF-8 lt_LT.UTF-8 \
      lv_LV.UTF-8 hi_IN.UTF-8 ka_GE.UTF-8 kk_KZ.UTF-8 sr_RS.UTF-8 sr_RS.UTF-8@latin \
      uz_UZ.UTF-8@cyrillic bs_BA.UTF-8 xx_YY.UTF-8; do
    cp -r "$work/locale/ja_JP.UTF-8" "$work/locale/$name"
  done
  settings=(
    "LANG=ja_JP.UTF-8" "LANG=ja_JP.eucJP" "LANG=ja_JP.SJIS" "LANG=en_US.UTF-8" "LANG=C"
    "LANG=C.UTF-8" "LANG=POSIX" "LANG=" "LANG=ja_JP.NOSUCH" "LANG=ja_JP.EUC-JP"
    "LC_ALL=ja_JP.UTF-8 LANG=en_US.UTF-8" "LC_ALL=en_US.UTF-8 LC_CTYPE=ja_JP.UTF-8"
    "LC_CTYPE=ja_JP.eucJP LANG=en_US.UTF-8" "LC_CTYPE=en_US.UTF-8 LANG=ja_JP.UTF-8"
    "LC_ALL= LC_CTYPE= LANG=ja_JP.UTF-8" "LC_MESSAGES=ja_JP.UTF-8 LANG=en_US.UTF-8"
    "LC_MESSAGES=bogus LANG=ja_JP.UTF-8" "LC_CTYPE=bogus LANG=ja_JP.UTF-8"
    "LC_ALL=bogus LANG=ja_JP.UTF-8" "LANGUAGE=ja LANG=en_US.UTF-8"
  )
  for dir in "$work"/locale/*; do
    name=${dir##*/}
    case $name in ja_JP.UTF-8|ja_JP.eucJP|ja_JP.SJIS|en_US.UTF-8) ;; *) settings+=("LANG=$name") ;; esac
  done
  for setting in "${settings[@]}"; do
    read -r -a vars <<<"$setting"
    wine=$(wine_probe "${vars[@]}" -- acp | tr -d '\r')
    ours=$(run "${vars[@]}" -- "$program")
    if [ "$wine" != "$ours" ]; then
      echo "$setting: Wine $wine, table $ours"
      status=1
    fi
  done
  ;;
switch)
  mkdir -p "$work/config/trelvy"
  printf '[PROXY]\r\nProxy=0\r\n' >"$work/wwwc.ini"
  printf '[PROFILE]\r\nPROFILE.COUNT=1\r\nPROFILE.0=会社\r\nPROFILE.1=カフェ\r\nWWWC.INI=%s\r\n[PROFILE.0]\r\nProxy=1\r\npServer=proxy.example\r\npUser=山田\r\n[PROFILE.1]\r\nProxy=1\r\npUser=Café☕\r\n' \
    "$work/wwwc.ini" >"$work/config/trelvy/trelvy.ini"
  trelvy() { run LANG=ja_JP.UTF-8 XDG_CONFIG_HOME="$work/config" -- "$program" "$@"; }
  read_back() { wine_probe LANG=ja_JP.UTF-8 -- read "Z:${work//\//\\}\\wwwc.ini" PROXY pUser | tr -d '\r'; }

  before=$(cat "$work/wwwc.ini")
  if trelvy /p カフェ 2>"$work/err"; then
    echo "a value that CP932 cannot hold was switched"; status=1
  fi
  grep -q "設定「カフェ」のユーザに、wwwc.ini の文字コード CP932 で書けない文字があります。" "$work/err" ||
    { echo "no message naming the field:"; cat "$work/err"; status=1; }
  [ "$(cat "$work/wwwc.ini")" = "$before" ] || { echo "wwwc.ini changed"; status=1; }

  trelvy /p 会社 || { echo "the switch failed"; status=1; }
  got=$(read_back)
  expected=$'山田\n8E529363'
  [ "$got" = "$expected" ] || { echo "WWWC reads back: $got (expected $expected)"; status=1; }
  [ "$(trelvy --current)" = 会社 ] || { echo "--current does not name 会社"; status=1; }
  ;;
esac
exit $status
