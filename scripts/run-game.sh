#!/bin/sh
# Installs what is missing, builds the game and runs it: in a window where there is a display,
# headless otherwise (a few hundred frames, then a screenshot in build/screenshot.png).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRABBIT_BUILD_TESTS=OFF -DRABBIT_BUILD_BENCH=OFF
cmake --build build/release --target rabbit
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/app/rabbit "$@"
else
  exec build/release/app/rabbit --headless --frames 300 --screenshot build/screenshot.png "$@"
fi
