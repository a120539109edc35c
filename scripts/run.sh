#!/usr/bin/env bash
# Sets up the machine, builds, starts the stand-in services and runs the installer against them
# under Wine. With an X display (DISPLAY set) the window opens there and the script waits until
# it is closed; without one it runs in a virtual display and ends after the screenshot.
# Either way a screenshot of the installer window is saved and its path printed.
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
