// One frame of the stage screen as the game runs it: the program's own start-up on the headless
// context (the background 2D tree, the 3D scene with the rabbit seen through the game camera, the
// foreground tree with the HUD), a RabbitGameScene on the sample stage A1_S02 of the sample
// content, driven frame by frame on the manual clock through the program's own render step. The
// rabbit has run in and stood a moment on the start step; then four plays are measured:
// "landing" (the rabbit pulled and let go: the flight over the water, the landing on the next
// step with its ring and sparkles, two seconds on that step), "miss" (a pull too short: the fall
// between the steps, the splash, a life lost, the respawn), "rest" (the rabbit standing on the
// start step, nothing touched) and "paused" (the pause window open over the dimmed play, once
// its dimmer has settled). The random source is seeded and the clock is manual, so every run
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
#include <optional>
#include <string>

#include "FrameReport.h"
#include "ScreenRun.h"
#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "data/UserData.h"
#include "game/RabbitGameBody.h"
#include "game/actor/player/IPlayer.h"
#include "media/MusicPlayer.h"
#include "platform/runtime/RuntimeEvents.h"
#include "scene/AbstractScene.h"
#include "scene/RabbitGameScene.h"
#include "stage/GameKind.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "stage/TimeZone.h"
#include "support/kit/SampleSystemGroup.h"

using namespace rabbit;

namespace {

std::vector<std::string> stageScreenAssets() {
    auto ids = testsupport::SampleSystemGroup::kitAssets();
    for (const char* id : {"SHEET_HUD", "SHEET_ITEM_ICON", "STAGE_TREE", "SHEET_GAME_WINDOW", "DESIGN_GAME_UI", "USAGI_0001",
                           "USAGI_0011", "USAGI_0012", "USAGI_0021", "USAGI_0031", "USAGI_0041", "USAGI_0051"})
        ids.push_back(id);
    return ids;
}

// The whole program on the manual clock with the stage screen of the sample stage A1_S02 set up
// and the rabbit standing on the start step.
struct StageScreen : benchsupport::ScreenRun {
    StageScreen() : ScreenRun(WIDTH, HEIGHT) {
        group = std::make_unique<testsupport::SampleSystemGroup>(stageScreenAssets());
        StageTree::init(*SystemAssets::assets->getJSON(SystemAssets::STAGE_TREE));
    }
    ~StageScreen() override {
        AbstractScene::shutdown();
        MusicPlayer::reset();
        GameAssets::assets.reset();
        StageTree::reset();
        group.reset();
    }

    // Opens the stage screen and plays until the rabbit has run in and stood a moment on the
    // start step; what went wrong otherwise.
    std::optional<std::string> play() {
        auto node =
            std::make_shared<GameNode>("A1_S02", "AREA1", "A1_S01", TimeZone::MORNING, 500, 1020, "2", GameKind::NORMAL, 55, 5);
        AbstractScene::launch(std::make_unique<RabbitGameScene>(userdata, node));
        scene = dynamic_cast<RabbitGameScene*>(AbstractScene::current());
        if (!loop.advanceWhenIdleUntil([this] { return !scene->isLoading(); }) || !scene->body())
            return "the stage screen did not set up";
        // The entry run, the HUD's fade and the stage name's flight.
        for (int i = 0; i < 600 && scene->body() && scene->body()->state() != GameBodyState::Neutral; ++i)
            loop.advanceFrames(1);
        if (!scene->body() || scene->body()->state() != GameBodyState::Neutral) return "the rabbit never stood still";
        loop.advanceFrames(90);
        quiet();
        return std::nullopt;
    }

    // Pulls the rabbit straight down by `pull` logical units as a finger would, a frame a move,
    // and lets go; the touches come in screen pixels (half the logical units).
    void pullAndRelease(double pull) {
        using Phase = platform::RuntimeEvents::TouchPhase;
        const double x = (scene->body()->player()->x() + RabbitGameScene::GAME_ORIGIN_X) / 2;
        const double y = scene->body()->player()->y() / 2;
        auto touch = [&](Phase phase, double dy) { loop.notifyTouch({0, phase, x, y + dy / 2}); };
        touch(Phase::Began, 0);
        loop.advanceFrames(2);
        touch(Phase::Moved, pull / 2);
        loop.advanceFrames(1);
        touch(Phase::Moved, pull);
        loop.advanceFrames(1);
        touch(Phase::Ended, pull);
    }

    static constexpr int WIDTH = 357, HEIGHT = 640;
    std::unique_ptr<testsupport::SampleSystemGroup> group;
    std::shared_ptr<UserData> userdata = std::make_shared<UserData>();
    RabbitGameScene* scene = nullptr;
};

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
            screen->scene->openPauseWindow();
            // The dimmer's fall and the window's entrance are over before the frames measured.
            screen->loop.advanceFrames(90);
            if (!screen->scene->isPaused()) {
                state.SkipWithError("the play did not pause");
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
