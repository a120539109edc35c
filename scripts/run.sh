#!/usr/bin/env bash
# Sets up the machine, builds, starts the stand-in services with the test package and runs a whole
# installation against them under Wine. With an X display (DISPLAY set) the window opens there
# for the user to click through, and the script waits until the installer ends; without one the
# installation is driven in a virtual display. Screenshots of the pages are saved and printed.
# Usage: scripts/run.sh [SCREENSHOT.png]   (default: build/screenshots/installer.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
shot=$(realpath -m "${1:-$build/screenshots/installer.png}")

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$build"
bash "$root/tests/support/wine-prefix.sh" "$build/wineprefix"

mode=virtual
[ -n "${DISPLAY:-}" ] && mode=interactive
exec bash "$root/tests/support/with-display.sh" \
  /usr/bin/python3 "$root/scripts/run-installer.py" --build "$build" --screenshot "$shot" --mode "$mode"
