#!/usr/bin/env bash
# Installs what the Windows build and its tests under Wine need, when any is missing: the
# i686 MinGW-w64 cross compilers, Wine (32- and 64-bit, so the i386 architecture is added),
# Xvfb and netpbm (the window's screenshot, BMP to PNG) from Debian, the native compiler
# and SQLite for the Linux tools that write the tests' .reg files, and GoogleTest built
# for i686 from Debian's googletest sources into $BRINDLE_MINGW_PREFIX (default
# /opt/brindle/mingw-i686), where cmake/mingw-i686.cmake looks for it.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
prefix=${BRINDLE_MINGW_PREFIX:-/opt/brindle/mingw-i686}

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

packages=(g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 wine64 xvfb xauth
          netpbm googletest cmake ninja-build build-essential libsqlite3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

# GoogleTest for i686, built once from the sources that Debian's googletest package ships.
stamp=$prefix/lib/cmake/GTest/GTestConfig.cmake
if [ ! -f "$stamp" ]; then
  echo "Building GoogleTest for i686 into $prefix"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$work" -j "$(nproc)" >/dev/null
  "${sudo[@]}" cmake --install "$work" >/dev/null
fi
