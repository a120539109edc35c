#!/usr/bin/env bash
# Builds the static i686 libraries that Debian does not package for mingw (libcurl, cJSON) from
# Debian's own source packages, into PREFIX (default: build/deps/prefix). Skips what is already built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:-$root/build/deps}
prefix=$deps/prefix
src=$deps/src
toolchain=$root/cmake/toolchain-i686-mingw.cmake
mkdir -p "$src" "$prefix/lib" "$prefix/include"

fetch_source() {  # fetch_source PACKAGE -> prints the unpacked directory
  local pkg=$1 dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -qq "$pkg" >/dev/null 2>&1)
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n 1)
  fi
  [ -n "$dir" ] || { echo "build-deps: could not fetch the source of $pkg" >&2; exit 1; }
  echo "$dir"
}

if [ ! -f "$prefix/lib/libcurl.a" ]; then
  curl_src=$(fetch_source curl)
  echo "build-deps: building libcurl from $(basename "$curl_src")"
  cmake -S "$curl_src" -B "$deps/curl-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DHTTP_ONLY=ON -DCURL_USE_OPENSSL=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF \
    -DCURL_ZLIB=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBPSL=OFF \
    -DENABLE_UNIX_SOCKETS=OFF -DBUILD_TESTING=OFF -DCURL_DISABLE_LDAP=ON >"$deps/curl-configure.log" 2>&1 \
    || { tail -n 30 "$deps/curl-configure.log" >&2; exit 1; }
  cmake --build "$deps/curl-build" >"$deps/curl-build.log" 2>&1 || { tail -n 30 "$deps/curl-build.log" >&2; exit 1; }
  cmake --install "$deps/curl-build" >/dev/null
fi

if [ ! -f "$prefix/lib/libcjson.a" ]; then
  cjson_src=$(fetch_source cjson)
  echo "build-deps: building cJSON from $(basename "$cjson_src")"
  i686-w64-mingw32-gcc-posix -O2 -std=c89 -c "$cjson_src/cJSON.c" -o "$deps/cJSON.o"
  i686-w64-mingw32-ar rcs "$prefix/lib/libcjson.a" "$deps/cJSON.o"
  mkdir -p "$prefix/include/cjson"
  cp "$cjson_src/cJSON.h" "$prefix/include/cjson/cJSON.h"
fi
echo "build-deps: libraries ready in $prefix"
