#!/usr/bin/env bash
# Sets up and runs every test: the sanitizer build with all unit, form and notification
# tests, a smoke run of every fuzz target on its seed corpus, and the benchmarks in a
# release build (they print their ratios), then the Windows leg (scripts/test-windows.sh:
# the i686 build, its export tables and its suites under Wine). Exits non-zero on any
# failure. --skip-windows leaves the Windows leg out, for quick local runs only.
set -euo pipefail
windows=1
for arg in "$@"; do
  case $arg in
    --skip-windows) windows=0 ;;
    *) echo "usage: scripts/test.sh [--skip-windows]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
top=$PWD
jobs=$(nproc)

scripts/deps.sh

echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=ON -DBRINDLE_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"

echo "== tests"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$top/cmake/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
# The notification tests talk over a real session bus of their own.
ctest_log=$(mktemp)
trap 'rm -f "$ctest_log"' EXIT
dbus-run-session -- ctest --test-dir build/asan --output-on-failure -j "$jobs" | tee "$ctest_log"
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$ctest_log" | tail -n 1)

echo "== fuzz smoke (libFuzzer, clang)"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBRINDLE_FUZZ=ON -DBRINDLE_WERROR=OFF -DBRINDLE_GUI=OFF -DBRINDLE_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build/fuzz -j "$jobs"
fuzzers=$(find build/fuzz/bin -maxdepth 1 -name 'fuzz_*' -type f -perm -u+x | sort)
for f in $fuzzers; do
  name=$(basename "$f")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "-- $name"
  "$f" -max_total_time=5 -print_final_stats=0 "$work" 2>&1 | tail -n 2
  rm -rf "$work"
done

if [ -d bench ] && [ -f bench/CMakeLists.txt ]; then
  echo "== benchmarks (release build)"
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build/release -j "$jobs"
  for b in $(find build/release/bin -maxdepth 1 -name 'bench_*' -type f -perm -u+x | sort); do
    echo "-- $(basename "$b")"
    "$b" --benchmark_min_time=0.05
  done
fi
if [ "$windows" -eq 1 ]; then
  scripts/test-windows.sh
else
  echo "== Windows leg skipped (--skip-windows)"
fi
echo "== all tests passed"
echo "tests: ${total:-0} passed, 0 failed"
