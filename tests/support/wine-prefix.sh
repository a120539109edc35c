#!/usr/bin/env bash
# Creates (once) the private Wine prefix the tests run in, and configures it: no Mono or Gecko,
# CJK fonts for the faces the skins name, 96 DPI. Safe to call from several processes at once.
# With "winxp" the prefix is a 32-bit Windows XP SP3 (version 5.1.2600, no WOW64).
set -euo pipefail
prefix=$(realpath -m "${1:?usage: wine-prefix.sh PREFIX [winxp]}")  # Wine needs an absolute path
windows=${2:-}
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.kestrova-ready" ] && exit 0

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$prefix"
if [ "$windows" = winxp ]; then
  # Only a 32-bit prefix reports XP itself; a 64-bit one can at most pretend to be XP x64.
  WINEARCH=win32 wineboot -i >/dev/null 2>&1
  wine winecfg -v winxp >/dev/null 2>&1
else
  wineboot -i >/dev/null 2>&1
fi
# GDI+ finds none of the Chinese faces in a fresh prefix and silently draws nothing; map them,
# and the stock faces the framework falls back to, onto the installed WenQuanYi font.
for face in '微软雅黑' '新宋体' '宋体' 'SimSun' 'NSimSun' 'Microsoft YaHei' 'Tahoma' 'MS Shell Dlg' 'MS Shell Dlg 2'; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
wineserver -w
touch "$prefix/.kestrova-ready"
