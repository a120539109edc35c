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

# One virtual display for the whole run; the GUI tests draw into it. A failed test runs once
# more: on a loaded machine Wine 8 now and then crashes while tearing down a test process whose
# tests have all passed (seen about once in a few hundred runs of programs that used the
# multimedia timer). The first failure stays in the log; a test that fails twice fails the run.
exec bash "$root/tests/support/with-display.sh" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
