#!/usr/bin/env bash
# Part of the Windows leg (scripts/test-windows.sh), run inside xvfb-run: tamsel.exe under
# Wine on a registry that the Linux `reg export` wrote from the demo set-up and Wine's
# `reg import` read, its window saved by the view's screenshot ($BRINDLE_SCREENSHOT, a
# BMP) and turned into a PNG. Wine draws the window into the X screen here (the X11 driver
# on Xvfb, windows unmanaged, so that Wine draws their frames itself): the null driver of
# the other tests draws nothing. Usage: windows-window-shot.sh WINDOWS_BUILD LINUX_BIN OUT.png
set -euo pipefail
build=$1 linux=$2 out=$3
work=$(mktemp -d)
export WINEPREFIX=$work/prefix
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The demo set-up in a hive of its own, exported as a .reg file.
export ASAN_OPTIONS=detect_leaks=0
BRINDLE_HIVE=$work/hive.sqlite "$linux/brindle-demo" "$work/pilot" >/dev/null
BRINDLE_HIVE=$work/hive.sqlite "$linux/reg" export 'HKCU\Software\Palm Computing' \
  "$work/palm.reg" /y >/dev/null

wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
wine reg import "$(winepath -w "$work/palm.reg")" >/dev/null 2>&1
# The settings above reach a desktop started after them.
wineserver -k || true
if ! wine reg query 'HKCU\Software\Palm Computing\Pilot Desktop\Application1' 2>/dev/null |
    grep -q 'LumoView'; then
  echo "windows-window-shot.sh: the imported registry lacks the demo's entries" >&2
  exit 1
fi

BRINDLE_SCREENSHOT=$(winepath -w "$work/tamsel.bmp") timeout 60 wine "$build/bin/tamsel.exe"
bmptopnm "$work/tamsel.bmp" 2>/dev/null > "$work/tamsel.ppm"
# A window drawn with its list, fields and buttons has many colours; one not drawn has a
# few at most.
colours=$(ppmhist -noheader "$work/tamsel.ppm" | wc -l)
if [ "$colours" -lt 16 ]; then
  echo "windows-window-shot.sh: tamsel's window came out blank ($colours colours)" >&2
  exit 1
fi
pnmtopng "$work/tamsel.ppm" > "$out" 2>/dev/null
echo "-- tamsel's window under Wine: $out ($(head -2 "$work/tamsel.ppm" | tail -1 | tr ' ' x) pixels)"
