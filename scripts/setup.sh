#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine (run as root).
# Idempotent: when every package is already present it only checks and returns in seconds.
set -euo pipefail

packages=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix libz-mingw-w64-dev
  cmake ninja-build dpkg-dev
  wine wine32 wine64
  xvfb xauth xdotool xclip xcompmgr imagemagick fonts-wqy-microhei
  googletest tinyproxy python3-pycryptodome
  zip unzip p7zip-full
  python3-pil optipng  # scripts/render-skin.sh
  nsis  # bench/ui/core/window_bench.py: an empty NSIS installer to compare with
)

missing=()
for p in "${packages[@]}"; do
  # wine32 is an i386 package; dpkg-query knows it by its plain name once installed.
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Source packages (curl, cJSON, pugixml) are fetched with apt-get source, which needs a deb-src entry.
src_list=/etc/apt/sources.list.d/kestrova-deb-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  cat >"$src_list" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi

if [ "${#missing[@]}" -gt 0 ] || [ "$need_update" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The posix thread model is what std::thread and our static winpthreads build need.
for tool in i686-w64-mingw32-g++ i686-w64-mingw32-gcc; do
  posix=$(update-alternatives --list "$tool" 2>/dev/null | grep -- '-posix$' || true)
  if [ -n "$posix" ] && [ "$(readlink -f "/usr/bin/$tool")" != "$(readlink -f "$posix")" ]; then
    update-alternatives --set "$tool" "$posix" >/dev/null
  fi
done
echo "setup: system packages ready"
