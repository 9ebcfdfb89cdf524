#!/bin/sh
# Installs what is missing, builds the game, the sample content and the local server, and runs
# the game against that server: in a window where there is a display, headless otherwise (a few
# hundred frames, then a screenshot in build/screenshot.png). The server starts on a free port
# of 127.0.0.1 and stops when the game ends. A game server named in the settings
# (RABBIT_GAME_SERVER_ORIGIN, or GAME_SERVER_ORIGIN in the config file) is used instead, and no
# local server starts. Arguments go to the game (see `rabbit --help`).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRABBIT_BUILD_TESTS=OFF -DRABBIT_BUILD_BENCH=OFF
cmake --build "$BUILD" --target rabbit rabbit-server sample_content
GAME="$BUILD/app/rabbit"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # Headless: a fixed number of frames unless the caller chose frames or a script.
  limited=""
  for a in "$@"; do
    case "$a" in --frames|--script) limited=1 ;; esac
  done
  if [ -z "$limited" ]; then set -- --frames 300 "$@"; fi
  set -- --headless --screenshot build/screenshot.png "$@"
fi

if "$GAME" --configured-game-server; then
  exec "$GAME" "$@"
fi

# The players of the local server are kept from run to run.
DATA=build/local-server
mkdir -p "$DATA"
RUN=$(mktemp -d)
"$BUILD/server/rabbit-server" --assets "$BUILD/content/assets/1_0_7/2" --data "$DATA" --port 0 \
  >"$RUN/env" 2>"$RUN/log" &
SERVER=$!
GAME_PID=""
# The game, then the server, then the folder: on every way out.
stop_all() {
  if [ -n "$GAME_PID" ]; then
    kill -TERM "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
  fi
  kill "$SERVER" 2>/dev/null || true
  wait "$SERVER" 2>/dev/null || true
  rm -rf "$RUN"
}
# A signal to the script is passed on to the game, which ends as a closed window does (a job in
# the background ignores the terminal's Ctrl-C, so that is passed on as a termination as well);
# the script then exits with the game's status.
forward() {
  trap - INT TERM HUP
  if [ -n "$GAME_PID" ]; then
    kill -TERM "$GAME_PID" 2>/dev/null || true
    status=0
    wait "$GAME_PID" || status=$?
    GAME_PID=""
    exit "$status"
  fi
  exit "$1"
}
trap stop_all EXIT
trap 'forward 130' INT
trap 'forward 143' TERM
trap 'forward 129' HUP

# It prints its origin and CA file once it listens.
tries=0
while [ "$(grep -c '^RABBIT_' "$RUN/env" || true)" -lt 2 ]; do
  if ! kill -0 "$SERVER" 2>/dev/null || [ "$tries" -ge 300 ]; then
    echo "run-game: the local server did not start:" >&2
    cat "$RUN/log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done
ORIGIN=$(sed -n 's/^RABBIT_GAME_SERVER_ORIGIN=//p' "$RUN/env")
CA=$(sed -n 's/^RABBIT_CA_FILE=//p' "$RUN/env")
echo "run-game: local server at $ORIGIN"

RABBIT_GAME_SERVER_ORIGIN="$ORIGIN" RABBIT_ASSET_SERVER_ORIGIN="$ORIGIN" RABBIT_CA_FILE="$CA" "$GAME" "$@" &
GAME_PID=$!
status=0
wait "$GAME_PID" || status=$?
GAME_PID=""
exit "$status"
