// Level model costs: reading a large level, and one fixed-step update of a level full of
// moving steps (a play has 16.7 ms per frame for everything, and up to 60 updates per frame
// when it catches up).
#include <benchmark/benchmark.h>

#include "game/level/Level.h"
#include "game/level/LevelData.h"
#include "game/level/LevelParser.h"
#include "support/FreshRun.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"

namespace {

void BM_ParseLevel500Steps(benchmark::State& state) {
    testsupport::FreshRun run;  // the game's front ends keep their state in a run
    testsupport::ScopedLevelMedia media;
    const auto level = testsupport::LevelMapBuilder::randomLevel(7, 500);
    for (auto _ : state) {
        auto data = rabbit::LevelParser::parseLevel(level, 60, "bench");
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_ParseLevel500Steps)->Unit(benchmark::kMillisecond);

void BM_LevelUpdate200MovingSteps(benchmark::State& state) {
    testsupport::FreshRun run;  // the game's front ends keep their state in a run
    testsupport::ScopedLevelMedia media;
    testsupport::FakeGameBody body;
    rabbit::Level level(body);
    level.generateSequence(testsupport::LevelMapBuilder::randomLevel(11, 200), 60);
    level.update();
    for (auto _ : state) {
        level.update();
        benchmark::ClobberMemory();
    }
    state.counters["steps"] = static_cast<double>(level.getAllSteps().size());
}
BENCHMARK(BM_LevelUpdate200MovingSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
