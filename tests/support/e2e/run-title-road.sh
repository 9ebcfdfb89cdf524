#!/bin/sh
# Plays the title's road headless against a fresh local server, as tests/e2e/TitleRoadTest does:
# a first start (splash, sign-up, tap, area menu, swipe, choice, map), a start whose status check
# the server refuses once with 803 (panel, retry), a stage interrupted in the middle, and the
# start after it that resumes the play. The screenshots, each run's output and the server's log
# of its calls go to OUT (default build/title-road).
#
#   tests/support/e2e/run-title-road.sh [BUILD [OUT]]
#
# BUILD is a configured build tree (default build) with the targets rabbit, rabbit-server and
# sample_content built.
set -eu
cd "$(dirname "$0")/../../.."
BUILD=${1:-build}
OUT=${2:-build/title-road}
SCRIPTS=tests/support/e2e/title
GAME="$BUILD/app/rabbit"
for f in "$GAME" "$BUILD/server/rabbit-server" "$BUILD/content/assets/1_0_7/2/assets-rule.json"; do
  [ -e "$f" ] || { echo "run-title-road: $f is missing: build rabbit, rabbit-server and sample_content in $BUILD" >&2; exit 2; }
done
rm -rf "$OUT"
mkdir -p "$OUT/server" "$OUT/storage" "$OUT/cache"
OUT=$(cd "$OUT" && pwd)
echo '{}' >"$OUT/config.json"

"$BUILD/server/rabbit-server" --assets "$BUILD/content/assets/1_0_7/2" --data "$OUT/server" --port 0 \
  >"$OUT/server.env" 2>"$OUT/server.log" &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true' EXIT INT TERM
# The server prints its address once it listens.
tries=0
until grep -q RABBIT_CA_FILE "$OUT/server.env" 2>/dev/null; do
  tries=$((tries + 1))
  if ! kill -0 "$SERVER" 2>/dev/null || [ "$tries" -gt 600 ]; then
    echo "run-title-road: the server did not start:" >&2
    cat "$OUT/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
ORIGIN=$(sed -n 's/^RABBIT_GAME_SERVER_ORIGIN=//p' "$OUT/server.env")
CA=$(sed -n 's/^RABBIT_CA_FILE=//p' "$OUT/server.env")

play() {
  name=$1
  shift
  echo "== $name"
  (cd "$OUT" && RABBIT_CONFIG="$OUT/config.json" RABBIT_GAME_SERVER_ORIGIN="$ORIGIN" RABBIT_ASSET_SERVER_ORIGIN="$ORIGIN" \
    RABBIT_CA_FILE="$CA" RABBIT_STORAGE_DIR="$OUT/storage" RABBIT_CACHE_DIR="$OUT/cache" SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS=detect_leaks=0 "$OLDPWD/$GAME" --headless --size 360x640 --screenshot "$OUT/$name-last.png" "$@" \
    >"$OUT/$name.log" 2>&1) || { echo "run-title-road: the run $name failed; see $OUT/$name.log" >&2; exit 1; }
}

play first-start --script "$PWD/$SCRIPTS/first-start.txt"
echo '{"status_code": 803, "message": "refused once", "count": 1}' >"$OUT/server/handshake.json"
play refused-then-retry --script "$PWD/$SCRIPTS/refused-then-retry.txt"
play interrupt --script "$PWD/$SCRIPTS/interrupt.txt"
play resume --script "$PWD/$SCRIPTS/resume.txt"
echo "== the server's calls"
cat "$OUT/server.log"
echo "== pictures in $OUT"
ls "$OUT"/*.png
