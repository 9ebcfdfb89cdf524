// One frame of the title's area select as the game runs it: the program's own start-up on the
// headless context, a TitleScene over the sample system and title groups opened on the area
// select (as the map's back button opens it, the start-up exchange already done), the scenery,
// the hanging area menu of five areas and the title rabbit, driven frame by frame on
// the manual clock through the program's own render step. Two plays are measured: "standing"
// (the menu at rest, the rabbit idling) and "dragging" (a finger sweeping the menu to and fro,
// so that the boards swing and restack and the rabbit hears the drag).
//
// What each frame reports is written in support/FrameReport.h. The frame of the most draw calls
// is written to titlescreen-standing.png and titlescreen-dragging.png.
//
// In a sanitized Debug build the numbers are several times what a release build spends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "FrameReport.h"
#include "TitleScreen.h"
#include "platform/runtime/RuntimeEvents.h"
#include "utils/MathEx.h"

using namespace rabbit;

namespace {

using benchsupport::TitleScreen;

void BM_TitleScreenFrame(benchmark::State& state, bool dragging, const char* picture) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<TitleScreen> screen;
    try {
        screen = std::make_unique<TitleScreen>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (auto problem = screen->open()) {
        state.SkipWithError(problem->c_str());
        return;
    }
    using Phase = platform::RuntimeEvents::TouchPhase;
    // The finger sweeps across the board row, 60 pixels either side of the middle, in a second.
    constexpr double ROW_Y = 130, MIDDLE = 178, SWEEP = 60;
    if (dragging) screen->loop.notifyTouch({0, Phase::Began, MIDDLE, ROW_Y});
    benchsupport::reportFrames(state, *screen, picture, [&](int index) {
        if (dragging) screen->loop.notifyTouch({0, Phase::Moved, MIDDLE + SWEEP * std::sin(index * 2 * MathEx::PI / 60), ROW_Y});
    });
    if (dragging) screen->loop.notifyTouch({0, Phase::Ended, MIDDLE, ROW_Y});
    state.counters["boards"] = screen->boards;
}

BENCHMARK_CAPTURE(BM_TitleScreenFrame, standing, false, "titlescreen-standing.png")
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleScreenFrame, dragging, true, "titlescreen-dragging.png")
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
