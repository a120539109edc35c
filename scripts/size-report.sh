#!/usr/bin/env bash
# Prints the size table of the installer (sections by library) for a build tree.
# Usage: scripts/size-report.sh [BUILD_DIR]
# Relinks the installer once more with a map file, into a scratch file beside the real one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
exe=app/KestrovaInstaller.exe
cmake --build "$build" --target KestrovaInstaller >/dev/null
link=$(ninja -C "$build" -t commands "$exe" | tail -n 1)
scratch="$build/app/size-report"
mkdir -p "$scratch"
(cd "$build" && eval "${link/-o $exe/-o $scratch/installer.exe -Wl,-Map=$scratch/installer.map}")
python3 "$root/scripts/size-table.py" "$scratch/installer.map" "$build/$exe"
