#!/usr/bin/env bash
# Builds the probe build of the installer and saves screenshots of every page and of the message
# box at 96, 120 and 144 DPI into docs/screenshots/DPI/ (or OUT_DIR/DPI/).
# Usage: scripts/screenshots.sh [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
bash "$root/scripts/build.sh" "$build"
bash "$root/tests/support/wine-prefix.sh" "$build/wineprefix"
KESTROVA_FORCE_XVFB=1 exec bash "$root/tests/support/with-display.sh" \
  env KESTROVA_BINARY_DIR="$build" /usr/bin/python3 "$root/scripts/screenshots.py" "$@"
