#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's private prefix (the emulator CTest uses).
# KESTROVA_WINEPREFIX overrides the prefix, e.g. for a test that needs a registry of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${KESTROVA_WINEPREFIX:-${KESTROVA_DEFAULT_WINEPREFIX:-$(cd "$here/../.." && pwd)/build/wineprefix}}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
[ -f "$WINEPREFIX/.kestrova-ready" ] || "$here/wine-prefix.sh" "$WINEPREFIX"
exec wine "$@"
