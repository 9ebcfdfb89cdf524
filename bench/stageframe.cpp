// The drawing of one stage frame: a play of the sample content (start pad, steps with items, the
// goal line, a burst of effects) drawn by the display tree headless; reports the frame's draw
// calls and quads beside its time. The stage's pictures and effects share one atlas and effects
// keep to their layers, so a frame should take 20 draw calls or fewer. The effects' random spread
// decides how the added-light splashes interleave with the smoke in the depth sort, so the random
// source is seeded: every run draws the same frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/AppInfo.h"
#include "display/CustomBlendMode.h"
#include "game/RabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/PlayActorFactory.h"
#include "game/actor/StepView.h"
#include "game/actor/effect/ActorEffectUtil.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/AssetLevelMedia.h"
#include "game/level/Level.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "platform/display/DisplayTree.h"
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

static void BM_StageFrameDraw(benchmark::State& state) {
    testsupport::FreshRun run;  // the game's front ends keep their state in a run
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock{loop};
    auto gpu = platform::GpuContext::createHeadless(357, 640);
    CustomBlendMode::registerAll();
    AppInfo::currentView = AppInfo::View{0, 0, 714, 1280};
    testsupport::SampleContent content(loop);
    auto game = content.load({"GAME_COMMON"});
    auto system = content.load({}, {"SHEET_ITEM_ICON"});
    auto previous = LevelMedia::set(std::make_shared<AssetLevelMedia>(game, system));
    std::mt19937 generator(1);
    std::uniform_real_distribution<double> uniform(0, 1);
    MathEx::setRandomSource([&] { return uniform(generator); });
    {
        RabbitGameBody::Options options;
        options.factory = std::make_shared<PlayActorFactory>();
        testsupport::GamePlay play(
            testsupport::LevelMapBuilder("begin@0,0; normal@-120,-350 radius=90 item=skim; normal@150,-520 radius=80 "
                                         "item=cloud; normal@-60,-700 radius=70; normal@100,-850 radius=60; goal@0,-1100")
                .build(),
            nullptr, options);
        auto root = std::make_shared<platform::Sprite>();
        root->setScale(0.5);
        play.background->setX(357);
        play.foreground->setX(357);
        root->addChild(play.background);
        root->addChild(play.foreground);
        platform::DisplayTree tree(gpu.get(), root, platform::Rectangle(0, 0, 357, 640));
        tree.start();
        play.step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1);
        // Smoke, splashes and a shock wave at the rabbit, as after a landing.
        IPlayer& rabbit = *play.body().player();
        ActorEffectUtil::circleSmoke(rabbit, 60, 15);
        ActorEffectUtil::splashParticles(rabbit, 10, 2, 6, 3, 5);
        ActorEffectUtil::shockWave(rabbit, 1);
        play.step(3);
        for (auto _ : state) {
            play.body().draw();
            gpu->clear(0, 0, 0, 1);
            tree.render();
            gpu->present();
        }
        state.counters["draw_calls"] = tree.frameStats().drawCalls;
        state.counters["quads"] = tree.frameStats().quads;
    }
    MathEx::setRandomSource({});
    LevelMedia::set(previous);
}
BENCHMARK(BM_StageFrameDraw)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
