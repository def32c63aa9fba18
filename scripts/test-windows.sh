#!/usr/bin/env bash
# The Windows leg: builds the kit as 32-bit Windows binaries (cmake/mingw-i686.cmake, in
# build/windows; no Qt: the programs' windows use the Win32 view), checks the export
# tables of TrilVwA.dll and brndl20.dll, and runs under Wine, in a private Wine prefix
# made for the run (no display: Wine's null graphics driver):
#  - the toolkit-free suites against Wine's registry, among them the DDE notifications
#    between two processes (service names in any letter case), TrilVwA.dll's exports
#    bound by name, tamsel's copy and load test of brndl20.dll (manager_test), the Win32
#    view's suite and LumoView.exe's window answering the sync notifications by DDE;
#  - tamsel.exe --list on a set-up that Wine's `reg import` read from a .reg file that the
#    kit's own (Linux) reg exported;
#  - reg.exe query and export against Wine's registry, the export read back by the Linux
#    reg and compared with the set-up;
#  - brindle-demo.exe's set-up read by LumoView.exe --list and CashView.exe --accounts;
# then starts tamsel.exe under Wine on an Xvfb screen and saves a picture of its window
# (scripts/windows-window-shot.sh).
# The Linux reg and brindle-demo come from $BRINDLE_LINUX_BUILD (default build/asan, which
# scripts/test.sh makes first), or are built alone in build/host.
# Installs what it needs first (scripts/windows-deps.sh). BRINDLE_JOBS sets the build's
# parallel jobs (default: every processor). Exits non-zero on any failure.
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
# The suites share one prefix (one registry): each test that changes it works in a key of
# its own (hive::UsePrivateForTesting). Each runs as `wine NAME.exe` (the toolchain file
# makes Wine CTest's emulator).
ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== the programs under Wine"
# The Linux reg writes the set-ups, brindle-demo the window's: those of the sanitizer build
# when it has them, otherwise a small build of the two alone.
linux=${BRINDLE_LINUX_BUILD:-build/asan}
if [ ! -x "$linux/bin/reg" ] || [ ! -x "$linux/bin/brindle-demo" ]; then
  linux=build/host
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDLE_GUI=OFF \
    -DBRINDLE_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$linux" -j "$jobs" --target reg brindle-demo >/dev/null
fi
host_reg=$linux/bin/reg
# A sanitizer build's leak report would end the script; the tools' own suites check that.
export ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT
# The Linux reg on a hive of the run's own (one per file name).
host() { local hive=$1; shift; BRINDLE_HIVE="$work/$hive" "$host_reg" "$@" >/dev/null; }
# Runs a Windows program; its console lines end in CR LF.
win() { wine "$@" | tr -d '\r'; }
expect_output() {
  local what=$1 expected=$2 got=$3
  if [ "$got" != "$expected" ]; then
    printf 'test-windows.sh: %s printed\n%s\ninstead of\n%s\n' "$what" "$got" "$expected" >&2
    exit 1
  fi
  echo "-- $what"
}
palm='HKCU\Software\Palm Computing'
desktop="$palm\Pilot Desktop"
# Values in the order of their names: Wine lists them so, Windows and the hive in the
# order they were made.
host setup.sqlite add "$desktop\Application0" /v Conduit /d brndl20.dll /f
host setup.sqlite add "$desktop\Application0" /v Creator /t REG_DWORD /d 0x4c756d6f /f
host setup.sqlite add "$desktop\Application0" /v Name /d LumoView /f
host setup.sqlite add "$desktop\Application1" /v Conduit /d memo.dll /f
host setup.sqlite add "$desktop\Application1" /v Name /d "Memo Pad" /f
host setup.sqlite add "$desktop\Core" /v Path /d 'c:\pilot' /f
host setup.sqlite export "$palm" "$work/setup.reg" /y
# Wine's own reg reads what ours wrote.
wine reg import "$(winepath -w "$work/setup.reg")" >/dev/null 2>&1
expect_output "tamsel.exe --list on the imported set-up" \
  "$(printf 'Application0 - LumoView\nApplication1 - Memo Pad')" \
  "$(win "$build/bin/tamsel.exe" --list)"
expect_output "reg.exe query of the system's registry" \
  "$(printf '\nHKEY_CURRENT_USER\\Software\\Palm Computing\\Pilot Desktop\\Application0\n    Conduit    REG_SZ    brndl20.dll\n    Creator    REG_DWORD    0x4c756d6f\n    Name    REG_SZ    LumoView')" \
  "$(win "$build/bin/reg.exe" query "$desktop\Application0")"
# reg.exe's export, read back by the Linux reg into a fresh hive, exports as the original.
win "$build/bin/reg.exe" export "$palm" "$(winepath -w "$work/wine.reg")" /y >/dev/null
host back.sqlite import "$work/wine.reg"
host back.sqlite export "$palm" "$work/back.reg" /y
if ! cmp -s "$work/setup.reg" "$work/back.reg"; then
  echo "test-windows.sh: reg.exe export under Wine differs from the set-up it was given" >&2
  exit 1
fi
echo "-- reg.exe export of the system's registry reads back as the set-up"
# The demo set-up made by brindle-demo.exe in place of the imported one, read by the
# viewers' command-line modes.
wine reg delete "$palm" /f >/dev/null 2>&1
demo=$(winepath -w "$work/demo")
win "$build/bin/brindle-demo.exe" "$demo" >/dev/null
expect_output "LumoView.exe --list of the demo programs" "0	1000	0x00	10 REM Hello" \
  "$(win "$build/bin/LumoView.exe" --list "$demo\DemoUser\LumoView\lumovw.pdb" | head -n 1)"
expect_output "CashView.exe --accounts of the demo money database" \
  "$(printf '0\tChecking\n1\tSavings\n2\tCash')" \
  "$(win "$build/bin/CashView.exe" --accounts "$demo\DemoUser\PCash\pcash.pdb")"

echo "== tamsel's window under Wine"
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  scripts/windows-window-shot.sh "$build" "$linux/bin" "$build/tamsel-wine.png"
# The README's picture is refreshed from here, as the Qt screenshots are by their tests.
if [ -n "${BRINDLE_SCREENSHOTS:-}" ] && [ -d "$BRINDLE_SCREENSHOTS" ]; then
  cp "$build/tamsel-wine.png" "$BRINDLE_SCREENSHOTS/tamsel-wine.png"
fi
echo "== Windows leg passed"
