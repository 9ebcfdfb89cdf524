// Stage play costs, without drawing: one fixed step of a long stage with the rabbit in the air
// (the body, the level, every actor), and a three-minute play simulated with scripted jumps. A
// frame has 16.7 ms for everything and may have to catch up 60 steps at once.
#include <benchmark/benchmark.h>

#include "game/RabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/player/Player.h"
#include "support/FreshRun.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"

namespace {

// 200 steps of every motion and kind; the rabbit hangs high above the middle of the view,
// flying, while the level moves and the camera follows.
void BM_FixedStepInFlight200Steps(benchmark::State& state) {
    testsupport::FreshRun run;  // the game's front ends keep their state in a run
    testsupport::ScopedLevelMedia media;
    testsupport::GamePlay play(testsupport::LevelMapBuilder::randomLevel(11, 200));
    play.step(rabbit::RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1);
    rabbit::Player& r = play.rabbit();
    r.changePlayerState(rabbit::PlayerState::Jump, false);
    play.body().changeState(rabbit::GameBodyState::Jump);
    for (auto _ : state) {
        // Kept in the air: high, with no ground speed (a landing would end the flight).
        if (r.z() > -1000) {
            r.setZ(-1e6);
            r.setVx(0);
            r.setVy(0);
            r.setVz(0);
        }
        play.body().main();
        benchmark::ClobberMemory();
    }
    state.counters["actors"] = static_cast<double>(play.body().actorManager().groundPool().container().size() +
                                                   play.body().actorManager().effectPool().container().size());
}
BENCHMARK(BM_FixedStepInFlight200Steps)->Unit(benchmark::kMicrosecond);

// 10,800 fixed steps (three minutes) of a play whose script aims at every next step.
void BM_ThreeMinutePlayScripted(benchmark::State& state) {
    testsupport::FreshRun run;  // the game's front ends keep their state in a run
    testsupport::ScopedLevelMedia media;
    const auto level = testsupport::LevelMapBuilder::jumpableLevel(3, 150);
    int strokes = 0;
    for (auto _ : state) {
        testsupport::GamePlay play(level);
        while (play.stepsRun < 10800) {
            if (!play.jumpToNextStep()) play.step();
        }
        strokes = play.body().strokes();
    }
    state.counters["strokes"] = strokes;
}
BENCHMARK(BM_ThreeMinutePlayScripted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
