// One frame of the stage screen as the game runs it: the program's own start-up on the headless
// context (the background 2D tree, the 3D scene with the rabbit seen through the game camera, the
// foreground tree with the HUD), a RabbitGameScene on the sample stage A1_S02 of the sample
// content, driven frame by frame on the manual clock through the program's own render step. The
// rabbit has run in and stood a moment on the start step; then four plays are measured:
// "landing" (the rabbit pulled and let go: the flight over the water, the landing on the next
// step with its ring and sparkles, two seconds on that step), "miss" (a pull too short: the fall
// between the steps, the splash, a life lost, the respawn), "rest" (the rabbit standing on the
// start step, nothing touched) and "paused" (the pause window open over the dimmed play, once
// its dimmer has settled: the screen shows that frame already, so the render step neither draws
// nor presents, and the play is not drawn under its picture). The random source is seeded and the clock is manual, so every run
// plays and draws the same frames.
//
// What each frame reports is written in support/FrameReport.h; process_cpu_ms is what the frame
// costs the machine, the software driver's threads included. The frame of the most draw calls is
// written to stagescreen-<play>.png in the working folder.
//
// In a sanitized Debug build the numbers are several times what a release build spends.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "FrameReport.h"
#include "StageScreen.h"

using namespace rabbit;

namespace {

using benchsupport::StageScreen;

// What is done to the play before the measured frames.
enum class Play { Pull, Rest, Paused };

// One play of the measured frames after `play` (a pull of `pull` logical units let go, nothing,
// or the pause window opened and settled); the frame of the most draw calls is pictured in
// `picture`.
void BM_StageScreenFrame(benchmark::State& state, Play play, double pull, const char* picture) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<StageScreen> screen;
    try {
        screen = std::make_unique<StageScreen>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (auto problem = screen->play()) {
        state.SkipWithError(problem->c_str());
        return;
    }
    switch (play) {
        case Play::Pull: screen->pullAndRelease(pull); break;
        case Play::Rest: break;
        case Play::Paused:
            if (auto problem = screen->pause()) {
                state.SkipWithError(problem->c_str());
                return;
            }
            break;
    }
    benchsupport::reportFrames(state, *screen, picture);
}
// A jump to the next step: the flight, the landing and two seconds on the step.
BENCHMARK_CAPTURE(BM_StageScreenFrame, landing, Play::Pull, 116.0, "stagescreen-landing.png")
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// A pull too short: the fall into the water between the steps with its splash, and the respawn.
BENCHMARK_CAPTURE(BM_StageScreenFrame, miss, Play::Pull, 95.0, "stagescreen-miss.png")
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The rabbit standing on the start step, nothing touched.
BENCHMARK_CAPTURE(BM_StageScreenFrame, rest, Play::Rest, 0.0, "stagescreen-rest.png")
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The pause window over the dimmed play.
BENCHMARK_CAPTURE(BM_StageScreenFrame, paused, Play::Paused, 0.0, "stagescreen-paused.png")
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
