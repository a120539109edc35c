#!/usr/bin/env bash
# Builds the static i686 libraries that Debian does not package for mingw, or packages only for
# newer Windows, from Debian's own source packages into PREFIX (default: build/deps/prefix):
#   libcurl and cJSON, and a winpthreads that runs on Windows XP (Debian's calls GetTickCount64,
#   which XP's kernel32 lacks, so a program linking it would not even load there).
# Everything is built at XP's API level and for size. A library is rebuilt when the settings it
# was built with change; otherwise it is skipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:-$root/build/deps}
prefix=$deps/prefix
src=$deps/src
toolchain=$root/cmake/toolchain-i686-mingw.cmake
mkdir -p "$src" "$prefix/lib" "$prefix/lib/xp" "$prefix/include"

# XP SP3 is the oldest system the program runs on; the sections let the linker drop what the
# program never calls.
xp_cflags="-D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -Os -ffunction-sections -fdata-sections"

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

# up_to_date NAME SETTINGS: true when NAME was built with exactly these settings.
up_to_date() { [ -f "$prefix/$1.stamp" ] && [ "$(cat "$prefix/$1.stamp")" = "$2" ]; }
mark_built() { printf '%s' "$2" >"$prefix/$1.stamp"; }

# libcurl: plain HTTP through an optional proxy, nothing else. Cookies travel as a header we
# build ourselves, and no transfer authenticates, so those engines stay out. libcurl formats
# with its own printf; its few sscanf calls take the system C library's rather than pulling in
# mingw's portable scanf and its floating-point parsers.
curl_options=(
  -DCMAKE_BUILD_TYPE=MinSizeRel "-DCMAKE_C_FLAGS=$xp_cflags -D__USE_MINGW_ANSI_STDIO=0"
  -DCURL_TARGET_WINDOWS_VERSION=0x0501
  -DHTTP_ONLY=ON -DCURL_USE_OPENSSL=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF
  -DCURL_ZLIB=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBPSL=OFF
  -DENABLE_UNIX_SOCKETS=OFF -DBUILD_TESTING=OFF -DCURL_DISABLE_LDAP=ON
  -DCURL_DISABLE_COOKIES=ON -DCURL_DISABLE_CRYPTO_AUTH=ON -DCURL_DISABLE_HTTP_AUTH=ON
  -DCURL_DISABLE_NTLM=ON -DCURL_DISABLE_MIME=ON -DCURL_DISABLE_NETRC=ON -DCURL_DISABLE_ALTSVC=ON
  -DCURL_DISABLE_HSTS=ON -DCURL_DISABLE_DOH=ON -DCURL_DISABLE_GETOPTIONS=ON
  -DCURL_DISABLE_PARSEDATE=ON -DCURL_DISABLE_PROGRESS_METER=ON -DCURL_DISABLE_SHUFFLE_DNS=ON
  -DCURL_DISABLE_VERBOSE_STRINGS=ON -DCURL_DISABLE_SOCKETPAIR=ON
)
if ! up_to_date curl "${curl_options[*]}"; then
  curl_src=$(fetch_source curl)
  echo "build-deps: building libcurl from $(basename "$curl_src")"
  rm -rf "$deps/curl-build"
  cmake -S "$curl_src" -B "$deps/curl-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "${curl_options[@]}" \
    >"$deps/curl-configure.log" 2>&1 || { tail -n 30 "$deps/curl-configure.log" >&2; exit 1; }
  cmake --build "$deps/curl-build" >"$deps/curl-build.log" 2>&1 || { tail -n 30 "$deps/curl-build.log" >&2; exit 1; }
  cmake --install "$deps/curl-build" >/dev/null
  mark_built curl "${curl_options[*]}"
fi

cjson_settings="$xp_cflags -std=c89"
if ! up_to_date cjson "$cjson_settings"; then
  cjson_src=$(fetch_source cjson)
  echo "build-deps: building cJSON from $(basename "$cjson_src")"
  # shellcheck disable=SC2086
  i686-w64-mingw32-gcc-posix $cjson_settings -c "$cjson_src/cJSON.c" -o "$deps/cJSON.o"
  rm -f "$prefix/lib/libcjson.a"
  i686-w64-mingw32-ar rcs "$prefix/lib/libcjson.a" "$deps/cJSON.o"
  mkdir -p "$prefix/include/cjson"
  cp "$cjson_src/cJSON.h" "$prefix/include/cjson/cJSON.h"
  mark_built cjson "$cjson_settings"
fi

# winpthreads, which the C++ runtime's threads, mutexes and thread-safe statics stand on. Only
# its folder of the (large) mingw-w64 source is unpacked. The result lands in lib/xp as both
# names the compiler driver asks for, so the link finds it before the system's copy.
# Its thread naming calls one strsafe function; gnu89 inline semantics compile that one in place
# instead of linking the C library's whole strsafe object.
pthread_settings="$xp_cflags -fgnu89-inline"
if ! up_to_date winpthreads "$pthread_settings"; then
  wp_src=$(find "$src" -maxdepth 3 -type d -path '*mingw-w64-libraries/winpthreads' | head -n 1)
  if [ -z "$wp_src" ]; then
    (cd "$src" && apt-get source -qq --download-only mingw-w64 >/dev/null 2>&1)
    tarball=$(find "$src" -maxdepth 1 -name 'mingw-w64_*.orig.tar.*' ! -name '*.asc' | head -n 1)
    [ -n "$tarball" ] || { echo "build-deps: could not fetch the source of mingw-w64" >&2; exit 1; }
    tar xf "$tarball" -C "$src" --wildcards '*/mingw-w64-libraries/winpthreads/*'
    wp_src=$(find "$src" -maxdepth 3 -type d -path '*mingw-w64-libraries/winpthreads' | head -n 1)
  fi
  echo "build-deps: building winpthreads for Windows XP"
  rm -rf "$deps/winpthreads-build"
  mkdir -p "$deps/winpthreads-build"
  (cd "$deps/winpthreads-build" &&
    "$wp_src/configure" --host=i686-w64-mingw32 --disable-shared --enable-static \
      CC=i686-w64-mingw32-gcc-posix CFLAGS="$pthread_settings" >"$deps/winpthreads-configure.log" 2>&1 &&
    make -j"$(nproc)" >"$deps/winpthreads-build.log" 2>&1) ||
    { tail -n 30 "$deps/winpthreads-build.log" "$deps/winpthreads-configure.log" >&2 2>/dev/null; exit 1; }
  lib=$(find "$deps/winpthreads-build" -name 'libwinpthread.a' | head -n 1)
  cp "$lib" "$prefix/lib/xp/libwinpthread.a"
  cp "$lib" "$prefix/lib/xp/libpthread.a"
  mark_built winpthreads "$pthread_settings"
fi
echo "build-deps: libraries ready in $prefix"
