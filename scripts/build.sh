#!/usr/bin/env bash
# Configures and builds the installer, the tests and the benchmarks into BUILD_DIR (default: build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
shift || true
deps=${KESTROVA_DEPS_DIR:-$build/deps}
bash "$root/scripts/build-deps.sh" "$deps"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
    -DKESTROVA_DEPS_PREFIX="$deps/prefix" "$@"
fi
cmake --build "$build"
