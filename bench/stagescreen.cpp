// One frame of the stage screen as the game runs it: the program's own start-up on the headless
// context (the background 2D tree, the 3D scene with the rabbit seen through the game camera, the
// foreground tree with the HUD), a RabbitGameScene on the sample stage A1_S02 of the sample
// content, driven frame by frame on the manual clock through the program's own render step. The
// rabbit has run in and stood a moment on the start step; then the rabbit is pulled and let go,
// and the frames measured are those that follow, in two plays: "landing" (the flight over the
// water, the landing on the next step with its ring and sparkles, two seconds on that step) and
// "miss" (a pull too short: the fall between the steps, the splash, a life lost, the respawn).
// The random source is seeded and the clock is manual, so every run plays and draws the same
// frames.
//
// Per frame (averages over the measured frames):
// - Time (the benchmark's own column, manual time): update + submission on the wall clock, the
//   part of the frame that is ours. The CPU column is the main thread's CPU time of the whole
//   frame, the glFinish and the pictures included.
// - update_ms: main-thread CPU time of everything in the frame that is not drawing: the timers
//   due, the scene's frame hook (fixed steps of the body and the 3D scene, the HUD, the tweens)
//   and the two trees' enter-frame notices.
// - update_wall_ms: the same stretch on the wall clock (it also holds the writes of the autosave).
// - submit_ms: main-thread CPU time of the drawing from the render step's clear to the return of
//   the foreground tree's last GL call: walking both display trees and the 3D scene, building
//   batches, skinning, uploads and issuing the GL calls. It holds what the driver does inside
//   those calls on this thread (state checks, copies), not its deferred rasterising.
// - submit_3d_ms: the 3D scene's part of submit_ms (skinning the rabbit, uploads, its calls).
// - submit_wall_ms: the same stretch on the wall clock (it also holds any wait of the driver
//   inside a call).
// - driver_ms: wall time of a glFinish right after the last GL call of the frame: the software
//   driver rasterising what was submitted (llvmpipe does this on its own threads). It is not ours
//   and is not in Time.
// - draw_calls: the most draw calls of any measured frame, the 2D trees' and the 3D scene's
//   together; draw_calls_bg, draw_calls_3d and draw_calls_fg split that frame by layer, quads
//   counts the 2D quads of that frame.
// The frame of that count is written to stagescreen-landing.png and stagescreen-miss.png in the
// working folder.
//
// In a sanitized Debug build the numbers are several times what a release build spends.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <random>
#include <stdexcept>

#include <epoxy/gl.h>

#include "Rabbit.h"
#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "core/ApplicationContext.h"
#include "core/RuntimeGraphics.h"
#include "core/UncaughtErrorReporter.h"
#include "data/UserData.h"
#include "game/RabbitGameBody.h"
#include "game/actor/player/IPlayer.h"
#include "media/MusicPlayer.h"
#include "platform/display/DisplayTree.h"
#include "platform/files/Settings.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RuntimeEvents.h"
#include "platform/scene3d/Scene3D.h"
#include "scene/AbstractScene.h"
#include "scene/RabbitGameScene.h"
#include "stage/GameKind.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "stage/TimeZone.h"
#include "support/FreshRun.h"
#include "support/TestSupport.h"
#include "support/kit/SampleSystemGroup.h"
#include "utils/MathEx.h"

using namespace rabbit;

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double wallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// A stretch of the frame on both clocks.
struct Span {
    double cpu = 0, wall = 0;
};

class Stopwatch {
public:
    Stopwatch() : cpu_(threadCpuMs()), wall_(wallMs()) {}
    Span elapsed() const { return {threadCpuMs() - cpu_, wallMs() - wall_}; }

private:
    double cpu_, wall_;
};

// The real graphics of a run, drawing exactly as they do, with the drawing timed apart from the
// trees' enter-frame notices, and a glFinish after the foreground tree's last call. The render
// step's start is marked by a frame listener that runs just before it.
class TimedGraphics : public RuntimeGraphics {
public:
    using RuntimeGraphics::RuntimeGraphics;

    struct Frame {
        // From the render step's start to the foreground tree's last call, without the notices.
        Span submit;
        // The glFinish, and what the benchmark does after it (the picture).
        Span finish, aside;
        // The 3D scene's part of the submission (skinning, uploads, its draw calls).
        Span scene3d;
        int drawCallsBackground = 0, drawCalls3D = 0, drawCallsForeground = 0, quads = 0;
        int drawCalls() const { return drawCallsBackground + drawCalls3D + drawCallsForeground; }
    };
    Frame frame;
    // Runs after the glFinish of each frame, outside every measure.
    std::function<void(const Frame&)> afterFinish;

    void renderStepStarts() {
        frame = {};
        render_ = Stopwatch();
        notices_ = {};
    }
    void drawBackgroundTree() override {
        timeTree(backgroundTree(), backgroundLast_);
        frame.drawCallsBackground = backgroundTree() ? backgroundTree()->frameStats().drawCalls : 0;
        frame.quads = backgroundTree() ? backgroundTree()->frameStats().quads : 0;
    }
    void drawScene3D() override {
        Stopwatch watch;
        RuntimeGraphics::drawScene3D();
        frame.scene3d = watch.elapsed();
        frame.drawCalls3D = scene3d() ? static_cast<int>(scene3d()->drawCalls()) : 0;
    }
    void drawForegroundTree() override {
        timeTree(foregroundTree(), foregroundLast_);
        frame.drawCallsForeground = foregroundTree() ? foregroundTree()->frameStats().drawCalls : 0;
        frame.quads += foregroundTree() ? foregroundTree()->frameStats().quads : 0;
        const Span drawn = render_.elapsed();
        frame.submit = {drawn.cpu - notices_.cpu, drawn.wall - notices_.wall};
        Stopwatch finish;
        glFinish();
        frame.finish = finish.elapsed();
        Stopwatch aside;
        if (afterFinish) afterFinish(frame);
        frame.aside = aside.elapsed();
        if (beforePresent) beforePresent();
    }

private:
    // The tree's own frame (its time since the last one, then its drawing), in two parts.
    void timeTree(platform::DisplayTree* tree, double& last) {
        if (!tree || !tree->isStarted()) return;
        const double now = platform::EventLoop::current().now() / 1000.0;
        const double passed = last < 0 ? 1.0 / 60.0 : std::max(0.0, now - last);
        last = now;
        Stopwatch notices;
        tree->advanceTime(passed);
        const Span s = notices.elapsed();
        notices_.cpu += s.cpu;
        notices_.wall += s.wall;
        tree->render();
    }

    Stopwatch render_;
    Span notices_;
    double backgroundLast_ = -1, foregroundLast_ = -1;
};

std::vector<std::string> stageScreenAssets() {
    auto ids = testsupport::SampleSystemGroup::kitAssets();
    for (const char* id : {"SHEET_HUD", "SHEET_ITEM_ICON", "STAGE_TREE", "SHEET_GAME_WINDOW", "DESIGN_GAME_UI", "USAGI_0001",
                           "USAGI_0011", "USAGI_0012", "USAGI_0021", "USAGI_0031", "USAGI_0041", "USAGI_0051"})
        ids.push_back(id);
    return ids;
}

// The whole program on the manual clock with the stage screen of the sample stage A1_S02 set up
// and the rabbit standing on the start step.
struct StageScreen {
    // The program up to its first scene; throws when no GPU context can be made.
    StageScreen() : gpu(platform::GpuContext::createHeadless(WIDTH, HEIGHT)) {
        // The start-up and the loading are not measured: only what goes wrong is logged there.
        platform::Log::setLevel(platform::Log::Level::Warning);
        platform::Settings::set("STORAGE_DIR", storage.path().string());
        UncaughtErrorReporter::setReportFunction({});
        graphics = std::make_unique<TimedGraphics>(*gpu);
        // Added before the program's render step, in the same phase: it runs just before it.
        loop.addFrameListener(platform::FramePhase::Draw, [this] { graphics->renderStepStarts(); });
        rabbit = std::make_unique<Rabbit>(*graphics);
        loop.drain();
        group = std::make_unique<testsupport::SampleSystemGroup>(stageScreenAssets());
        StageTree::init(*SystemAssets::assets->getJSON(SystemAssets::STAGE_TREE));
        MathEx::setRandomSource([this] { return uniform(generator); });
    }
    ~StageScreen() {
        AbstractScene::shutdown();
        MusicPlayer::reset();
        GameAssets::assets.reset();
        StageTree::reset();
        group.reset();
        rabbit.reset();
        // The run ends while the loop exists; its report function and random source go with it.
        run.end();
        graphics.reset();
        gpu.reset();
        platform::Settings::reset();
        platform::Log::setLevel(logLevel);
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
        platform::Log::setLevel(logLevel);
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
    const platform::Log::Level logLevel = platform::Log::level();
    testsupport::FreshRun run;
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TempDir storage;
    std::mt19937 generator{1};
    std::uniform_real_distribution<double> uniform{0, 1};
    std::unique_ptr<platform::GpuContext> gpu;
    std::unique_ptr<TimedGraphics> graphics;
    std::unique_ptr<Rabbit> rabbit;
    std::unique_ptr<testsupport::SampleSystemGroup> group;
    std::shared_ptr<UserData> userdata = std::make_shared<UserData>();
    RabbitGameScene* scene = nullptr;
};

// One play of the frames after a pull of `pull` logical units is let go; the frame of the most
// draw calls is pictured in `picture`.
void BM_StageScreenFrame(benchmark::State& state, double pull, const char* picture) {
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
    TimedGraphics& graphics = *screen->graphics;
    // The frame of the most draw calls so far is the one pictured.
    int most = -1;
    graphics.afterFinish = [&](const TimedGraphics::Frame& f) {
        if (f.drawCalls() <= most) return;
        most = f.drawCalls();
        screen->gpu->screenshot(picture);
    };
    screen->pullAndRelease(pull);

    Span update, submit, scene3d;
    double driver = 0;
    TimedGraphics::Frame worst;
    int worstIndex = -1, index = 0;
    for (auto _ : state) {
        Stopwatch watch;
        screen->loop.advanceFrames(1);
        const Span whole = watch.elapsed();
        const TimedGraphics::Frame& f = graphics.frame;
        update.cpu += whole.cpu - f.submit.cpu - f.finish.cpu - f.aside.cpu;
        update.wall += whole.wall - f.submit.wall - f.finish.wall - f.aside.wall;
        submit.cpu += f.submit.cpu;
        submit.wall += f.submit.wall;
        scene3d.cpu += f.scene3d.cpu;
        driver += f.finish.wall;
        state.SetIterationTime((whole.wall - f.finish.wall - f.aside.wall) / 1000.0);
        if (worstIndex < 0 || f.drawCalls() > worst.drawCalls()) {
            worst = f;
            worstIndex = index;
        }
        ++index;
    }
    const double n = std::max(1, index);
    state.counters["update_ms"] = update.cpu / n;
    state.counters["update_wall_ms"] = update.wall / n;
    state.counters["submit_ms"] = submit.cpu / n;
    state.counters["submit_wall_ms"] = submit.wall / n;
    state.counters["submit_3d_ms"] = scene3d.cpu / n;
    state.counters["driver_ms"] = driver / n;
    state.counters["draw_calls"] = worst.drawCalls();
    state.counters["draw_calls_bg"] = worst.drawCallsBackground;
    state.counters["draw_calls_3d"] = worst.drawCalls3D;
    state.counters["draw_calls_fg"] = worst.drawCallsForeground;
    state.counters["quads"] = worst.quads;
    state.counters["worst_frame"] = worstIndex;
}
// A jump to the next step: the flight, the landing and two seconds on the step.
BENCHMARK_CAPTURE(BM_StageScreenFrame, landing, 116.0, "stagescreen-landing.png")
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// A pull too short: the fall into the water between the steps with its splash, and the respawn.
BENCHMARK_CAPTURE(BM_StageScreenFrame, miss, 95.0, "stagescreen-miss.png")
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
