#!/usr/bin/env bash
# Builds the kit (release) and starts the conduit manager tamsel on the user's hive
# ($BRINDLE_HIVE, or $XDG_CONFIG_HOME/brindle/hive.sqlite). When the hive holds no Pilot
# Desktop set-up yet, the demo set-up is created first (brindle-demo says what and where).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=build/release
echo "Building the kit in $build (the first build takes a few minutes)..."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
       cmake --build "$build" -j "$(nproc)" --target tamsel LumoView CashView reg TrilVwA brindle-demo brindle-hotsync; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "run.sh: the build failed (above)" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
bin=$build/bin

"$bin/brindle-demo" --if-missing

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (\$DISPLAY and \$WAYLAND_DISPLAY are unset): run 'xvfb-run scripts/run.sh' for the window, or '$bin/tamsel --list' for the list, which follows:"
  exec "$bin/tamsel" --list
fi
exec "$bin/tamsel" "$@"
