#!/bin/sh
# Builds the fuzz targets (clang-19 with libFuzzer, ASan and UBSan) in build/fuzz, writes their
# seeds (and dictionaries) with the test fixtures' generators, runs each target over its seeds and then fuzzes it
# for the given number of seconds (default 60), all targets at once. Inputs that crash, hang or
# break an invariant are kept in build/fuzz/findings/<target>/; the corpus grows in
# build/fuzz/corpus/<target>/ from run to run. Exits non-zero when any target found something.
#
#     scripts/run-fuzz.sh [seconds]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh
CC=clang-19 CXX=clang++-19 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRABBIT_FUZZ=ON >/dev/null
cmake --build build/fuzz
cd build/fuzz
fuzz/fuzz_seeds seeds
mkdir -p corpus findings logs
# The game's traces go nowhere (libFuzzer keeps its own reports). One input taking longer than
# 60 s is a hang: generous, since a loaded machine stalls every process for seconds at a time.
options="-close_fd_mask=3 -timeout=60 -rss_limit_mb=2048 -print_final_stats=1"
pids=""
for t in $(cat fuzz/targets.txt); do
  mkdir -p "corpus/$t" "findings/$t"
  # The seed writer's dictionary of the words in the target's seeds.
  dict=""
  if [ -f "seeds/$t.dict" ]; then dict="-dict=seeds/$t.dict"; fi
  (
    fuzz/fuzz_$t $options -runs=0 -artifact_prefix="findings/$t/" "seeds/$t" &&
      fuzz/fuzz_$t $options $dict -max_total_time="$seconds" -artifact_prefix="findings/$t/" "corpus/$t" "seeds/$t"
  ) >"logs/$t.log" 2>&1 &
  pids="$pids $t:$!"
done
failed=""
for entry in $pids; do
  t=${entry%%:*}
  if wait "${entry#*:}"; then
    echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' "logs/$t.log" | tail -1 | sed 's/.*: *//') runs, nothing found"
  else
    failed="$failed $t"
    echo "fuzz_$t FOUND SOMETHING (build/fuzz/logs/$t.log, input in build/fuzz/findings/$t/):"
    grep -E 'ERROR|runtime error|invariant|SUMMARY|deadly|uncaught' "logs/$t.log" | head -5
  fi
done
if [ -n "$failed" ]; then
  echo "fuzzing found faults in:$failed" >&2
  exit 1
fi
