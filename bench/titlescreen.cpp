// One frame of the title's area select as the game runs it: the program's own start-up on the
// headless context, a TitleScene over the sample system and title groups opened on the area
// select (as the map's back button opens it, the start-up exchange already done), the scenery,
// the hanging area menu of five areas and the title rabbit, driven frame by frame on
// the manual clock through the program's own render step. Two plays are measured: "standing"
// (the menu at rest, the rabbit idling) and "dragging" (a finger sweeping the menu to and fro,
// so that the boards swing and restack and the rabbit hears the drag).
//
// Per frame (averages over the measured frames):
// - Time (manual time): update + submission on the wall clock, the part of the frame that is ours.
// - update_ms: main-thread CPU time of everything in the frame that is not drawing (the scene's
//   frame hook: the area menu, the settings chains, the rabbit, the tweens; the timers due).
// - submit_ms: main-thread CPU time from the render step's start to the return of the foreground
//   tree's last GL call (walking the trees, batching, issuing the calls).
// - driver_ms: wall time of a glFinish right after that: the software driver's own work, not in
//   Time.
// - draw_calls, draw_calls_bg, draw_calls_fg, quads: of the frame with the most draw calls.
// That frame is written to titlescreen-standing.png and titlescreen-dragging.png.
//
// In a sanitized Debug build the numbers are several times what a release build spends.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <epoxy/gl.h>

#include "Rabbit.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/ApplicationInitializer.h"
#include "core/RuntimeGraphics.h"
#include "core/UncaughtErrorReporter.h"
#include "data/GameNodeRecordData.h"
#include "data/UserData.h"
#include "media/MusicPlayer.h"
#include "platform/display/DisplayTree.h"
#include "platform/files/Settings.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RuntimeEvents.h"
#include "scene/AbstractScene.h"
#include "scene/TitleScene.h"
#include "scene/title/AreaMenu.h"
#include "stage/NodeKind.h"
#include "stage/StageTree.h"
#include "support/FreshRun.h"
#include "support/TestSupport.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/SampleTitleGroup.h"
#include "support/stagetree/StageTreeGenerator.h"
#include "utils/MathEx.h"

using namespace rabbit;

namespace {

// The main thread's CPU time and the wall clock, in milliseconds.
struct Clocks {
    double cpu = 0, wall = 0;
    static Clocks now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
        return {static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6, wall};
    }
    Clocks operator-(const Clocks& o) const { return {cpu - o.cpu, wall - o.wall}; }
};

// The run's graphics, with the drawing of a frame timed and the driver's work split off by a
// glFinish after the foreground tree.
class FrameTimedGraphics : public RuntimeGraphics {
public:
    using RuntimeGraphics::RuntimeGraphics;

    struct Frame {
        Clocks submit, finish;
        int drawCallsBackground = 0, drawCallsForeground = 0, quads = 0;
        int drawCalls() const { return drawCallsBackground + drawCallsForeground; }
    };
    Frame frame;
    std::function<void(const Frame&)> afterFinish;

    void renderStepStarts() {
        frame = {};
        start_ = Clocks::now();
    }
    void drawBackgroundTree() override {
        RuntimeGraphics::drawBackgroundTree();
        if (auto* tree = backgroundTree()) {
            frame.drawCallsBackground = tree->frameStats().drawCalls;
            frame.quads = tree->frameStats().quads;
        }
    }
    void drawForegroundTree() override {
        RuntimeGraphics::drawForegroundTree();
        if (auto* tree = foregroundTree()) {
            frame.drawCallsForeground = tree->frameStats().drawCalls;
            frame.quads += tree->frameStats().quads;
        }
        const Clocks drawn = Clocks::now();
        frame.submit = drawn - start_;
        glFinish();
        frame.finish = Clocks::now() - drawn;
        if (afterFinish) afterFinish(frame);
    }

private:
    Clocks start_;
};

std::vector<std::string> titleScreenAssets() {
    auto ids = testsupport::SampleSystemGroup::kitAssets();
    for (const char* id : {"SHEET_HUD", "REEL_TITLE"}) ids.push_back(id);
    return ids;
}

// The whole program on the manual clock with the title open on the area select.
struct TitleScreen {
    TitleScreen() : gpu(platform::GpuContext::createHeadless(WIDTH, HEIGHT)) {
        platform::Log::setLevel(platform::Log::Level::Warning);
        platform::Settings::set("STORAGE_DIR", storage.path().string());
        UncaughtErrorReporter::setReportFunction({});
        graphics = std::make_unique<FrameTimedGraphics>(*gpu);
        loop.addFrameListener(platform::FramePhase::Draw, [this] { graphics->renderStepStarts(); });
        rabbit = std::make_unique<Rabbit>(*graphics);
        loop.drain();
        system = std::make_unique<testsupport::SampleSystemGroup>(titleScreenAssets());
        title = std::make_unique<testsupport::SampleTitleGroup>();
        // Five areas of plain stages, every one cleared with three stars: the menu hangs all five.
        StageTree::init(testsupport::StageTreeGenerator::build("AREA1: a1 > a2 > a3\nAREA2: b1 > b2\nAREA3: c1 > c2\nAREA4: d1\nAREA5: e1"));
        MathEx::setRandomSource([this] { return uniform(generator); });
        for (const auto& node : StageTree::getStageTree()->nodes())
            if (node->nodeKind == NodeKind::GAME)
                userdata->updateRecord(node->nodeId, GameNodeRecordData(true, 30, 0, true, true));
    }
    ~TitleScreen() {
        AbstractScene::shutdown();
        MusicPlayer::reset();
        ApplicationInitializer::reset();
        StageTree::reset();
        title.reset();
        system.reset();
        rabbit.reset();
        run.end();
        graphics.reset();
        gpu.reset();
        platform::Settings::reset();
        platform::Log::setLevel(logLevel);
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
        platform::Log::setLevel(logLevel);
        return std::nullopt;
    }

    static constexpr int WIDTH = 357, HEIGHT = 640;
    const platform::Log::Level logLevel = platform::Log::level();
    testsupport::FreshRun run;
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TempDir storage;
    std::mt19937 generator{1};
    std::uniform_real_distribution<double> uniform{0, 1};
    std::unique_ptr<platform::GpuContext> gpu;
    std::unique_ptr<FrameTimedGraphics> graphics;
    std::unique_ptr<Rabbit> rabbit;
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
    FrameTimedGraphics& graphics = *screen->graphics;
    int most = -1;
    graphics.afterFinish = [&](const FrameTimedGraphics::Frame& f) {
        if (f.drawCalls() <= most) return;
        most = f.drawCalls();
        screen->gpu->screenshot(picture);
    };
    using Phase = platform::RuntimeEvents::TouchPhase;
    // The finger sweeps across the board row, 60 pixels either side of the middle, in a second.
    constexpr double ROW_Y = 130, MIDDLE = 178, SWEEP = 60;
    if (dragging) screen->loop.notifyTouch({0, Phase::Began, MIDDLE, ROW_Y});

    Clocks update, submit;
    double driver = 0;
    FrameTimedGraphics::Frame worst;
    int index = 0;
    for (auto _ : state) {
        if (dragging) screen->loop.notifyTouch({0, Phase::Moved, MIDDLE + SWEEP * std::sin(index * 2 * MathEx::PI / 60), ROW_Y});
        const Clocks before = Clocks::now();
        screen->loop.advanceFrames(1);
        const Clocks whole = Clocks::now() - before;
        const FrameTimedGraphics::Frame& f = graphics.frame;
        update.cpu += whole.cpu - f.submit.cpu - f.finish.cpu;
        update.wall += whole.wall - f.submit.wall - f.finish.wall;
        submit.cpu += f.submit.cpu;
        submit.wall += f.submit.wall;
        driver += f.finish.wall;
        state.SetIterationTime((whole.wall - f.finish.wall) / 1000.0);
        if (f.drawCalls() > worst.drawCalls()) worst = f;
        ++index;
    }
    if (dragging) screen->loop.notifyTouch({0, Phase::Ended, MIDDLE, ROW_Y});
    const double n = std::max(1, index);
    state.counters["update_ms"] = update.cpu / n;
    state.counters["update_wall_ms"] = update.wall / n;
    state.counters["submit_ms"] = submit.cpu / n;
    state.counters["submit_wall_ms"] = submit.wall / n;
    state.counters["driver_ms"] = driver / n;
    state.counters["draw_calls"] = worst.drawCalls();
    state.counters["draw_calls_bg"] = worst.drawCallsBackground;
    state.counters["draw_calls_fg"] = worst.drawCallsForeground;
    state.counters["quads"] = worst.quads;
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
