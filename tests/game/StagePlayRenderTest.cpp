// A stage play drawn by the display tree with the sample content's pictures: the drawn views and
// effects of a scripted play from the start step over a step with an item to the goal line,
// written as screenshots along the way (build/<tree>/tests/screenshots/stage-*.png), with the
// draw calls of each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "assets/AssetProvider.h"
#include "core/AppInfo.h"
#include "display/CustomBlendMode.h"
#include "game/GameEvent.h"
#include "game/RabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/GoalView.h"
#include "game/actor/PlayActorFactory.h"
#include "game/actor/StepView.h"
#include "game/actor/effect/RadialLight.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/AssetLevelMedia.h"
#include "game/level/GoalData.h"
#include "game/level/Level.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/TestSupport.h"
#include "support/assets/SampleContent.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"

namespace rabbit {
namespace {

// The screen at half the design size: 714 × 1280 logical units.
constexpr int W = 357, H = 640;

class StagePlayRenderTest : public ::testing::Test {
protected:
    StagePlayRenderTest() {
        CustomBlendMode::registerAll();
        AppInfo::currentView = AppInfo::View{0, 0, 714, 1280};
        game = content.load({"GAME_COMMON"});
        system = content.load({}, {"SHEET_ITEM_ICON"});
        previous = LevelMedia::set(std::make_shared<AssetLevelMedia>(game, system));
    }
    ~StagePlayRenderTest() override {
        play.reset();
        LevelMedia::set(previous);
        AppInfo::currentView.reset();
    }
    void start(const nlohmann::json& map) {
        RabbitGameBody::Options options;
        options.factory = std::make_shared<PlayActorFactory>();
        play = std::make_unique<testsupport::GamePlay>(map, nullptr, options);
        root = std::make_shared<platform::Sprite>();
        root->setScale(0.5);
        // World x 0 is the view's centre line.
        play->background->setX(357);
        play->foreground->setX(357);
        root->addChild(play->background);
        root->addChild(play->foreground);
        tree = std::make_unique<platform::DisplayTree>(gpu.get(), root, platform::Rectangle(0, 0, W, H));
        tree->start();
    }
    // Draws the play, writes the screenshot and returns the frame's draw calls.
    int shoot(const std::string& name) {
        play->body().draw();
        gpu->clear(0, 0, 0, 1);
        tree->render();
        last = gpu->readBackBuffer();
        gpu->screenshot(testsupport::screenshotPath("stage-" + name + ".png").string());
        const int calls = tree->frameStats().drawCalls;
        std::printf("[stage %s] %d draw calls\n", name.c_str(), calls);
        return calls;
    }
    // The pixel at a world point (the camera has scrolled the world to where it is now).
    std::uint32_t at(double worldX, double worldY) {
        const int px = static_cast<int>((worldX + 357) * 0.5), py = static_cast<int>(worldY * 0.5);
        return last.getPixel32(std::clamp(px, 0, W - 1), std::clamp(py, 0, H - 1));
    }
    static bool greenish(std::uint32_t p) { return ((p >> 8) & 0xFF) > ((p >> 16) & 0xFF) + 20 && ((p >> 8) & 0xFF) > (p & 0xFF); }
    static bool bluish(std::uint32_t p) { return (p & 0xFF) > ((p >> 16) & 0xFF) + 40; }
    IPlayer& rabbit() { return *play->body().player(); }
    bool has(const std::string& event) {
        auto names = play->eventNames();
        return std::find(names.begin(), names.end(), event) != names.end();
    }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock{loop};
    std::unique_ptr<platform::GpuContext> gpu = platform::GpuContext::createHeadless(W, H);
    testsupport::SampleContent content{loop};
    std::shared_ptr<AssetProvider> game, system;
    std::shared_ptr<ILevelMedia> previous;
    std::unique_ptr<testsupport::GamePlay> play;
    std::shared_ptr<platform::Sprite> root;
    std::unique_ptr<platform::DisplayTree> tree;
    platform::BitmapData last;
};

TEST_F(StagePlayRenderTest, AScriptedPlayFromTheStartStepToTheGoalIsDrawnWithItsViewsAndEffects) {
    start(testsupport::LevelMapBuilder("begin@0,0; normal@0,-500 radius=100; normal@-220,-380 radius=70 item=skim; goal@0,-900").build());
    play->step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1);
    ASSERT_EQ(play->body().state(), "neutral");
    const int startCalls = shoot("start");
    StepData& begin = *play->body().level()->getBeginStep();
    EXPECT_TRUE(bluish(at(-330, 100))) << "the water colour at the top left";
    EXPECT_FALSE(bluish(at(begin.x, begin.y))) << "the start pad over the water";
    EXPECT_LE(startCalls, 20);

    // The jump to the next pad.
    play->aimAndRelease(0, 150);
    play->step(12);
    shoot("flight");
    ASSERT_GE(play->stepUntil([&] { return play->body().state() == "neutral"; }, 600), 0);
    play->step(30);
    shoot("landed");

    // On to the goal line, with a full pull; a miss respawns on the pad and tries again.
    for (int attempt = 0; attempt < 3 && !has(GameEvent::CLEAR); ++attempt) {
        play->stepUntil([&] { return play->body().state() == "neutral"; }, 600);
        play->aimAndRelease(0, 340);
        play->step(20);
        if (attempt == 0) shoot("to-goal");
        play->stepUntil([&] { return has(GameEvent::CLEAR) || play->body().state() == "neutral"; }, 900);
    }
    shoot("goal");
    GoalData& goal = *play->body().level()->getGoal();
    ASSERT_NE(goal.view(), nullptr) << "the goal line is in view";
    EXPECT_TRUE(dynamic_cast<GoalView*>(goal.view())->graphic().visible());

    // A light burst and a step's smoke ring over the frame.
    auto light = std::make_unique<RadialLight>();
    light->setX(rabbit().x());
    light->setY(rabbit().y());
    play->body().actorManager().addObject(std::move(light));
    loop.advance(300);
    play->step();
    shoot("effects");
}

}  // namespace
}  // namespace rabbit
