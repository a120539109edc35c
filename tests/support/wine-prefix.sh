#!/usr/bin/env bash
# Creates (once) the private Wine prefix the tests run in, and configures it: no Mono or Gecko,
# CJK fonts for the faces the skins name, 96 DPI. Safe to call from several processes at once.
set -euo pipefail
prefix=${1:?usage: wine-prefix.sh PREFIX}
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.kestrova-ready" ] && exit 0

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$prefix"
wineboot -i >/dev/null 2>&1
# GDI+ finds none of the Chinese faces in a fresh prefix and silently draws nothing; map them,
# and the stock faces the framework falls back to, onto the installed WenQuanYi font.
for face in '微软雅黑' '新宋体' '宋体' 'SimSun' 'NSimSun' 'Microsoft YaHei' 'Tahoma' 'MS Shell Dlg' 'MS Shell Dlg 2'; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
wineserver -w
touch "$prefix/.kestrova-ready"
