#!/usr/bin/env bash
# Builds the Debian package build/deb/brindle_VERSION_ARCH.deb: a release build with
# Debian's hardening flags, packaged by cpack (dependencies from dpkg-shlibdeps), then
# checked by lintian when it is installed. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."

eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CMake takes no CPPFLAGS of its own.
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"

cmake -S . -B build/deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DBRINDLE_BENCH=OFF >/dev/null
cmake --build build/deb -j "${JOBS:-4}"
rm -f build/deb/brindle_*.deb
(cd build/deb && cpack -G DEB >/dev/null)
package=$(ls build/deb/brindle_*.deb)
if command -v lintian >/dev/null; then
  lintian --fail-on error "$package"
fi
echo "$package"
