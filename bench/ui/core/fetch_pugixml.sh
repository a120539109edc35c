#!/usr/bin/env bash
# Fetches Debian's pugixml source into DEST (DEST/src/pugixml.cpp) for the markup benchmark's
# baseline. Only the benchmark compiles it; it is never part of the product or the repository.
# Needs the deb-src entry that scripts/setup.sh adds.
set -euo pipefail
dest=$(realpath -m "${1:?usage: fetch_pugixml.sh DEST}")
[ -f "$dest/src/pugixml.cpp" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq pugixml >/dev/null 2>&1)
src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'pugixml-*' | head -1)
[ -n "$src" ] && [ -f "$src/src/pugixml.cpp" ] || { echo "pugixml source not found" >&2; exit 1; }
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
cp -r "$src" "$dest"
