#!/usr/bin/env bash
# The Windows leg: builds the toolkit-free libraries, TrilVwA.dll, brndl20.dll and their
# test suites as 32-bit Windows binaries (cmake/mingw-i686.cmake, in build/windows),
# checks the export tables of the two libraries, and runs the suites under Wine in a
# private Wine prefix made for the run (no display: Wine's null graphics driver); then
# starts tamsel.exe under Wine on an Xvfb screen and saves a picture of its window
# (scripts/windows-window-shot.sh).
# Installs what it needs first (scripts/windows-deps.sh). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${BRINDLE_JOBS:-$(nproc)}
build=build/windows

scripts/windows-deps.sh

echo "== Windows build (MinGW-w64, i686)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DBRINDLE_GUI=OFF -DBRINDLE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

# The names in a DLL's export table, one a line, sorted.
exports() {
  i686-w64-mingw32-objdump -p "$1" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort
}
check_exports() {
  local dll=$1 expected=$2 got
  got=$(exports "$dll")
  if [ "$got" != "$expected" ]; then
    echo "test-windows.sh: $(basename "$dll") exports" >&2
    printf '%s\n' "$got" >&2
    echo "instead of" >&2
    printf '%s\n' "$expected" >&2
    exit 1
  fi
  echo "-- $(basename "$dll") exports exactly: $(echo $expected)"
}
echo "== export tables"
check_exports "$build/bin/TrilVwA.dll" "$(printf '%s\n' _MakeBackupFiles@8 _RegRenameKey@16 \
  _TvBmpToTpEx@32 _TvRotateBmp@16 _TvTpToBmpEx@28 | sort)"
check_exports "$build/bin/brndl20.dll" BrndlSyncEntry

echo "== tests under Wine"
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko prompts while the prefix is made; no display is needed or used.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# The desktop that wineboot started has the default driver; the tests get a new one with
# the null driver (without it no window of another process sees a DDE broadcast).
wineserver -k || true
# The suites share one prefix (one registry); each runs as `wine NAME.exe` (the toolchain
# file makes Wine CTest's emulator).
ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== tamsel's window under Wine"
# The demo set-up and its .reg file come from the Linux tools; the sanitizer build that
# scripts/test.sh makes first has them, otherwise they are built here.
linux=${BRINDLE_LINUX_BUILD:-build/asan}
if [ ! -x "$linux/bin/reg" ] || [ ! -x "$linux/bin/brindle-demo" ]; then
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=ON \
    -DBRINDLE_BENCH=OFF >/dev/null
  cmake --build "$linux" -j "$jobs" --target reg brindle-demo
fi
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  scripts/windows-window-shot.sh "$build" "$linux/bin" "$build/tamsel-wine.png"
# The README's picture is refreshed from here, as the Qt screenshots are by their tests.
if [ -n "${BRINDLE_SCREENSHOTS:-}" ] && [ -d "$BRINDLE_SCREENSHOTS" ]; then
  cp "$build/tamsel-wine.png" "$BRINDLE_SCREENSHOTS/tamsel-wine.png"
fi
echo "== Windows leg passed"
