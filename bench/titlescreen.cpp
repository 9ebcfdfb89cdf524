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
#include <optional>
#include <random>
#include <string>

#include "FrameReport.h"
#include "ScreenRun.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/ApplicationInitializer.h"
#include "data/GameNodeRecordData.h"
#include "data/UserData.h"
#include "media/MusicPlayer.h"
#include "platform/runtime/RuntimeEvents.h"
#include "scene/AbstractScene.h"
#include "scene/TitleScene.h"
#include "scene/title/AreaMenu.h"
#include "stage/NodeKind.h"
#include "stage/StageTree.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/SampleTitleGroup.h"
#include "support/stagetree/StageTreeGenerator.h"
#include "utils/MathEx.h"

using namespace rabbit;

namespace {

std::vector<std::string> titleScreenAssets() {
    auto ids = testsupport::SampleSystemGroup::kitAssets();
    for (const char* id : {"SHEET_HUD", "REEL_TITLE"}) ids.push_back(id);
    return ids;
}

// The whole program on the manual clock with the title open on the area select.
struct TitleScreen : benchsupport::ScreenRun {
    TitleScreen() : ScreenRun(WIDTH, HEIGHT) {
        system = std::make_unique<testsupport::SampleSystemGroup>(titleScreenAssets());
        title = std::make_unique<testsupport::SampleTitleGroup>();
        // Five areas of plain stages, every one cleared with three stars: the menu hangs all five.
        StageTree::init(testsupport::StageTreeGenerator::build("AREA1: a1 > a2 > a3\nAREA2: b1 > b2\nAREA3: c1 > c2\nAREA4: d1\nAREA5: e1"));
        for (const auto& node : StageTree::getStageTree()->nodes())
            if (node->nodeKind == NodeKind::GAME)
                userdata->updateRecord(node->nodeId, GameNodeRecordData(true, 30, 0, true, true));
    }
    ~TitleScreen() override {
        AbstractScene::shutdown();
        MusicPlayer::reset();
        ApplicationInitializer::reset();
        StageTree::reset();
        title.reset();
        system.reset();
    }

    // Opens the area select and waits for its menu to take touches; what went wrong otherwise.
    std::optional<std::string> open() {
        ApplicationInitializer(nullptr, *userdata).initializeComplete();
        AbstractScene::launch(std::make_unique<TitleScene>(userdata, TitleScene::SELECT_AREA, std::nullopt, true));
        scene = dynamic_cast<TitleScene*>(AbstractScene::current());
        for (int i = 0; i < 600 && scene->areaMenu()->state() != AreaMenu::SCROLLABLE; ++i) loop.advanceFrames(1);
        if (scene->areaMenu()->state() != AreaMenu::SCROLLABLE) return "the area menu never took touches";
        if (!scene->animationLogic()) return "the title rabbit is missing";
        boards = static_cast<int>(scene->areaMenu()->boards().size());
        loop.advanceFrames(60);
        quiet();
        return std::nullopt;
    }

    static constexpr int WIDTH = 357, HEIGHT = 640;
    std::unique_ptr<testsupport::SampleSystemGroup> system;
    std::unique_ptr<testsupport::SampleTitleGroup> title;
    std::shared_ptr<UserData> userdata = std::make_shared<UserData>();
    TitleScene* scene = nullptr;
    int boards = 0;
};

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
