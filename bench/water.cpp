// The water of a stage frame: the open-sky sample stage (sky, sun, three cloud rows, the ripple
// field stepping under a moving step and a splash) played and drawn as the stage screen does it,
// headless on the software driver.
//
// BM_OpenSkyStageFrameCpu: one fixed step and one drawn frame (the water's surface, the display
// tree), timed by the main thread's own CPU clock: the game's update and its draw submission,
// without the driver's rasterising threads. Counters: the frame's draw calls and render-target
// switches (the water's off-screen passes and the tree together).
// BM_RippleStepGpu and BM_WaterCompositionGpu: one ripple step (512 × 1024 cells) and one
// composition pass (the half-resolution surface) alone, each waited for to the end (glFinish):
// what they cost the software driver, wall clock.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include <time.h>

#include <memory>
#include <random>

#include "core/AppInfo.h"
#include "display/CustomBlendMode.h"
#include "game/RabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/PlayActorFactory.h"
#include "game/actor/player/IPlayer.h"
#include "game/actor/water/BackgroundWater.h"
#include "game/actor/water/RippleSource.h"
#include "game/level/AssetLevelMedia.h"
#include "game/level/LevelMedia.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Image.h"
#include "platform/display/Painter.h"
#include "platform/display/RenderTexture.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/FreshRun.h"
#include "support/assets/SampleContent.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"
#include "utils/MathEx.h"

using namespace rabbit;

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The open-sky sample stage with its water, drawn by a tree over the 357 × 640 screen.
struct OpenSkyStage {
    testsupport::FreshRun run;
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock{loop};
    std::unique_ptr<platform::GpuContext> gpu = platform::GpuContext::createHeadless(357, 640);
    testsupport::SampleContent content{loop};
    std::shared_ptr<ILevelMedia> previous;
    std::mt19937 generator{1};
    std::uniform_real_distribution<double> uniform{0, 1};
    std::unique_ptr<testsupport::GamePlay> play;
    std::unique_ptr<platform::DisplayTree> tree;

    OpenSkyStage() {
        CustomBlendMode::registerAll();
        AppInfo::currentView = AppInfo::View{0, 0, 714, 1280};
        AppInfo::maxView = AppInfo::View{0, 0, 960, 1280};
        auto game = content.load({"GAME_COMMON", "GAME_STAGE_SAMPLE"});
        auto system = content.load({}, {"SHEET_ITEM_ICON"});
        previous = LevelMedia::set(std::make_shared<AssetLevelMedia>(game, system));
        MathEx::setRandomSource([this] { return uniform(generator); });
        RabbitGameBody::Options options;
        options.factory = std::make_shared<PlayActorFactory>();
        auto map = testsupport::LevelMapBuilder(
                       "begin@0,0; normal@-120,-350 radius=90 item=skim; normal@150,-520 radius=80 motion=horizontal "
                       "moveRadius=40 moveSpeed=2; normal@-60,-700 radius=70; goal@0,-1100")
                       .build();
        map["metadata"] = {{"backgroundHasSun", 1}, {"backgroundHasClouds", 1}};
        play = std::make_unique<testsupport::GamePlay>(map, nullptr, options);
        auto root = std::make_shared<platform::Sprite>();
        root->setScale(0.5);
        play->background->setX(357);
        play->foreground->setX(357);
        root->addChild(play->background);
        root->addChild(play->foreground);
        tree = std::make_unique<platform::DisplayTree>(gpu.get(), root, platform::Rectangle(0, 0, 357, 640));
        tree->start();
        frames(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1);
        // A splash beside the rabbit, as after a miss.
        play->body().addWaterDrop(play->body().player()->x() + 120, play->body().player()->y() - 100, 90, 60);
        frames(10);
    }
    ~OpenSkyStage() {
        play.reset();
        tree.reset();
        MathEx::setRandomSource({});
        LevelMedia::set(previous);
    }
    BackgroundWater& water() { return *dynamic_cast<BackgroundWater*>(play->body().water()); }
    // One fixed step and one drawn frame; returns the frame's draw calls and target switches.
    platform::FrameStats frame() {
        platform::Painter& painter = platform::Painter::forContext(*gpu);
        painter.resetFrameStats();
        play->step();
        play->body().draw();
        const platform::FrameStats water = painter.frameStats();
        gpu->clear(0, 0, 0, 1);
        tree->render();
        gpu->present();
        platform::FrameStats all = tree->frameStats();
        all.drawCalls += water.drawCalls;
        all.renderTargetChanges += water.renderTargetChanges;
        return all;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
};

void BM_OpenSkyStageFrameCpu(benchmark::State& state) {
    OpenSkyStage stage;
    platform::FrameStats stats;
    for (auto _ : state) {
        const double begin = threadSeconds();
        stats = stage.frame();
        state.SetIterationTime(threadSeconds() - begin);
        // The driver's queue is emptied outside the timing, so that frames do not pile up.
        glFinish();
    }
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["target_switches"] = stats.renderTargetChanges;
}
BENCHMARK(BM_OpenSkyStageFrameCpu)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenSkyStageFrameWall(benchmark::State& state) {
    OpenSkyStage stage;
    for (auto _ : state) {
        stage.frame();
        glFinish();
    }
}
BENCHMARK(BM_OpenSkyStageFrameWall)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RippleStepGpu(benchmark::State& state) {
    OpenSkyStage stage;
    RippleSource& field = *stage.water().rippleSource();
    for (auto _ : state) {
        field.draw();
        glFinish();
    }
}
BENCHMARK(BM_RippleStepGpu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WaterCompositionGpu(benchmark::State& state) {
    OpenSkyStage stage;
    BackgroundWater& water = stage.water();
    for (auto _ : state) {
        water.outputTexture()->draw(*water.surface());
        glFinish();
    }
}
BENCHMARK(BM_WaterCompositionGpu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
