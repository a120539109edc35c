#!/usr/bin/env bash
# Sets up the machine, builds everything and runs all tests under Wine.
# Usage: scripts/test.sh [BUILD_DIR] [-- extra ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build=$(realpath -m "$1"); shift; fi
[ "${1:-}" = "--" ] && shift

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$build"
bash "$root/tests/support/wine-prefix.sh" "$build/wineprefix"

# One virtual display for the whole run; the GUI tests draw into it.
exec bash "$root/tests/support/with-display.sh" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
