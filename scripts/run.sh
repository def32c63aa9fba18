#!/usr/bin/env bash
# Builds the kit (release) and starts the conduit manager tamsel on the user's hive
# ($BRINDLE_HIVE, or $XDG_CONFIG_HOME/brindle/hive.sqlite). When the hive holds no Pilot
# Desktop set-up yet, the demo set-up is created first (brindle-demo says what and where).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tamsel brindle-demo >/dev/null
bin=$build/bin

"$bin/brindle-demo" --if-missing

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (\$DISPLAY and \$WAYLAND_DISPLAY are unset): run 'xvfb-run scripts/run.sh' for the window, or '$bin/tamsel --list' for the list, which follows:"
  exec "$bin/tamsel" --list
fi
exec "$bin/tamsel" "$@"
