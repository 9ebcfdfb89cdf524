#!/bin/sh
# Installs what is missing, builds everything with AddressSanitizer and UBSan, and runs every test.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRABBIT_SANITIZE=ON
cmake --build build/asan
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=offscreen
cd build/asan
ctest --output-on-failure -j "$(nproc)" "$@"
# Then every fuzz target over its seeds and for a few seconds of fuzzing, all at once (build/fuzz).
cd ../..
scripts/run-fuzz.sh 5
