// A stage play drawn the way the game draws a frame, with the sample content's pictures and rabbit
// models: the background tree (water, steps, effects below the rabbit), the 3D rabbit through the
// game camera, then the foreground tree. The drawn views and effects of a scripted play from the
// start step over a step with an item to the goal line are written as screenshots along the way
// (build/<tree>/screenshots/stage-*.png), with the draw calls of each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assets/AssetProvider.h"
#include "core/AppInfo.h"
#include "core/GameCamera.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "display/CustomBlendMode.h"
#include "game/GameEvent.h"
#include "game/RabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/GoalView.h"
#include "game/actor/PlayActorFactory.h"
#include "game/actor/StepView.h"
#include "game/actor/water/BackgroundWater.h"
#include "game/actor/water/BackgroundWaterOcean.h"
#include "game/actor/water/RippleSource.h"
#include "game/actor/effect/RadialLight.h"
#include "game/actor/player/IPlayer.h"
#include "game/actor/player/Player.h"
#include "game/actor/scenery/FloatingParticle.h"
#include "game/actor/scenery/GoalLineLight.h"
#include "game/actor/scenery/HaloParticleBatch.h"
#include "game/actor/scenery/Shark.h"
#include "game/actor/scenery/Spotlight.h"
#include "platform/display/QuadBatch.h"
#include "animation/controller/MotionController.h"
#include "game/level/AssetLevelMedia.h"
#include "game/level/GoalData.h"
#include "game/level/Level.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/AnimationClip.h"
#include "platform/scene3d/Animator.h"
#include "platform/scene3d/Camera3D.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3D.h"
#include "platform/tween/FrameTweenClock.h"
#include "stage/TimeZone.h"
#include "support/TestSupport.h"
#include "support/assets/SampleContent.h"
#include "support/gpu/TargetPixels.h"
#include "support/level/GamePlay.h"
#include "utils/MathEx.h"
#include "support/level/LevelMapBuilder.h"
#include "support/gpu/LosableContext.h"

namespace rabbit {
namespace {

// The screen at half the design size: 714 × 1280 logical units.
constexpr int W = 357, H = 640;

class StagePlayRenderTest : public ::testing::Test {
protected:
    StagePlayRenderTest() {
        // The effects scatter at random, and a scattered puff can lie over a pixel a check reads:
        // the same draws every run.
        MathEx::setRandomSource([this] { return uniform(generator); });
        CustomBlendMode::registerAll();
        AppInfo::currentView = AppInfo::View{0, 0, 714, 1280};
        // The open sky the water mirrors comes with the sample stages' scenery family.
        game = content.load({"GAME_COMMON", "GAME_STAGE_SAMPLE"});
        system = content.load({"SYSTEM"});
        previous = LevelMedia::set(std::make_shared<AssetLevelMedia>(game, system));
        // The screen of the game at this size: half a logical unit per pixel, and the game's
        // orthographic camera over the 3D scene that holds the rabbit.
        Terminal::contentScaleFactor = 0.5;
        MasterViewport::scene3d = &scene3d;
        const GameCamera c = GameCamera::compute(H, W, H, Terminal::contentScaleFactor);
        camera.setOrthographic(-c.halfWidth, c.halfWidth, -c.halfHeight, c.halfHeight, static_cast<float>(c.nearPlane),
                               static_cast<float>(c.farPlane));
        camera.setPosition({c.eyeX, c.eyeY, c.eyeZ});
        camera.lookAt({0, 0, 0});
    }
    ~StagePlayRenderTest() override {
        play.reset();
        LevelMedia::set(previous);
    }
    void start(const nlohmann::json& map, const std::string& area = "AREA1") {
        RabbitGameBody::Options options;
        options.factory = std::make_shared<PlayActorFactory>();
        play = std::make_unique<testsupport::GamePlay>(map, nullptr, options, TimeZone::NOON, area);
        // World x 0 is the view's centre line.
        for (const auto& layer : {play->background, play->foreground}) {
            auto root = std::make_shared<platform::Sprite>();
            root->setScale(0.5);
            layer->setX(357);
            root->addChild(layer);
            trees.push_back(std::make_unique<platform::DisplayTree>(gpu.get(), root, platform::Rectangle(0, 0, W, H)));
            trees.back()->start();
        }
    }
    // Draws the play as the game's frame does, writes the screenshot and returns the frame's
    // draw calls (both trees and the 3D scene).
    int shoot(const std::string& name) {
        using namespace platform;
        play->body().draw();
        gpu->clear(0, 0, 0, 1, 1, 0);
        gpu->setCulling(Culling::None);
        gpu->setDepthTest(false);
        trees[0]->render();
        gpu->setCulling(Culling::Back);
        gpu->setDepthTest(true, CompareMode::LessEqual);
        gpu->setBlendFactors(BlendFactor::One, BlendFactor::Zero);
        scene3d.render(*gpu, camera);
        gpu->setCulling(Culling::None);
        gpu->setDepthTest(false);
        trees[1]->render();
        last = gpu->readBackBuffer();
        gpu->screenshot(testsupport::screenshotPath("stage-" + name + ".png").string());
        const int calls = trees[0]->frameStats().drawCalls + static_cast<int>(scene3d.drawCalls()) +
                          trees[1]->frameStats().drawCalls;
        std::printf("[stage %s] %d draw calls\n", name.c_str(), calls);
        return calls;
    }
    // Fixed steps with the frames' time going by as in the game (tweens on the clock, such as an
    // item's flight or a light fading in, run along), until the condition holds after a step;
    // the steps taken, or -1 at the limit.
    int until(const std::function<bool()>& done, int limit) {
        for (int n = 1; n <= limit; ++n) {
            play->step();
            loop.advance(RabbitGameBody::STEP_MS);
            if (done()) return n;
        }
        return -1;
    }
    // The pixel at a world point (the camera has scrolled the world to where it is now).
    std::uint32_t at(double worldX, double worldY) {
        const int px = static_cast<int>((worldX + 357) * 0.5), py = static_cast<int>(worldY * 0.5);
        return last.getPixel32(std::clamp(px, 0, W - 1), std::clamp(py, 0, H - 1));
    }
    static bool greenish(std::uint32_t p) { return ((p >> 8) & 0xFF) > ((p >> 16) & 0xFF) + 20 && ((p >> 8) & 0xFF) > (p & 0xFF); }
    static bool whitish(std::uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200; }
    static bool bluish(std::uint32_t p) { return (p & 0xFF) > ((p >> 16) & 0xFF) + 40; }
    IPlayer& rabbit() { return *play->body().player(); }
    bool has(const std::string& event) {
        auto names = play->eventNames();
        return std::find(names.begin(), names.end(), event) != names.end();
    }

    std::mt19937 generator{1};
    std::uniform_real_distribution<double> uniform{0, 1};
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock{loop};
    std::unique_ptr<platform::GpuContext> gpu = testsupport::losableContext(W, H);
    testsupport::SampleContent content{loop};
    std::shared_ptr<AssetProvider> game, system;
    std::shared_ptr<ILevelMedia> previous;
    std::unique_ptr<testsupport::GamePlay> play;
    platform::Scene3D scene3d;
    platform::Camera3D camera;
    std::vector<std::unique_ptr<platform::DisplayTree>> trees;
    platform::BitmapData last;
};

TEST_F(StagePlayRenderTest, AScriptedPlayFromTheStartStepToTheGoalIsDrawnWithItsViewsAndEffects) {
    start(testsupport::LevelMapBuilder("begin@0,0; normal@0,-500 radius=100; normal@-220,-380 radius=70 item=skim; goal@0,-900").build());
    play->step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 1);
    ASSERT_EQ(play->body().state(), GameBodyState::Neutral);
    const int startCalls = shoot("start");
    StepData& begin = *play->body().level()->getBeginStep();
    EXPECT_TRUE(bluish(at(-330, 100))) << "the water colour at the top left";
    EXPECT_FALSE(bluish(at(begin.x, begin.y))) << "the start pad over the water";
    EXPECT_LE(startCalls, 20);
    EXPECT_GE(scene3d.drawCalls(), 1u) << "the rabbit's model is in the 3D scene";
    EXPECT_TRUE(whitish(at(rabbit().x(), rabbit().y() - 30))) << "the white rabbit stands on the pad";
    EXPECT_FALSE(whitish(at(rabbit().x() + 120, rabbit().y() - 30))) << "and the pad beside it is not white";

    // The jump to the next pad.
    play->aimAndRelease(0, 150);
    play->step(12);
    shoot("flight");
    ASSERT_GE(play->stepUntil([&] { return play->body().state() == GameBodyState::Neutral; }, 600), 0);
    play->step(30);
    shoot("landed");

    // On to the goal line, with a full pull; a miss respawns on the pad and tries again.
    bool burstShot = false;
    for (int attempt = 0; attempt < 3 && !has(GameEvent::Clear::NAME); ++attempt) {
        play->stepUntil([&] { return play->body().state() == GameBodyState::Neutral; }, 600);
        play->aimAndRelease(0, 340);
        play->step(20);
        if (attempt == 0) shoot("to-goal");
        // The goal line's sparkles burst away from the rabbit as it crosses.
        if (play->stepUntil([&] { return has(GameEvent::OverGoal::NAME) || play->body().state() == GameBodyState::Neutral; }, 900) >= 0 &&
            has(GameEvent::OverGoal::NAME) && !burstShot) {
            play->step(12);
            shoot("goal-burst");
            burstShot = true;
        }
        play->stepUntil([&] { return has(GameEvent::Clear::NAME) || play->body().state() == GameBodyState::Neutral; }, 900);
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

// The shark stage of the sample content: the fin swimming across its row, and the leap out of
// the water at the rabbit flying over that row.
TEST_F(StagePlayRenderTest, TheSharkStageShowsTheFinSwimmingAndTheSharkLeapingAtTheRabbit) {
    auto levels = content.load({}, {"A3_S01"});
    start(*levels->getJSON("A3_S01"));
    auto& body = play->body();
    Shark* shark = nullptr;
    for (const auto& held : body.actorManager().systemPool().container())
        if (auto* s = dynamic_cast<Shark*>(held.get())) shark = s;
    ASSERT_NE(shark, nullptr) << "the level made the shark of its marker step";
    auto standing = [&] { return body.state() == GameBodyState::Neutral && rabbit().getPlayerState() == PlayerState::Stand; };
    until([] { return false; }, RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 20);
    until([&] { return std::abs(shark->x()) < 120; }, 600);
    shoot("shark-swim");
    EXPECT_NE(at(shark->x() - 10, shark->y() - 30), at(shark->x() + 200, shark->y() - 30))
        << "the fin stands out of the water";
    // Onto the first pad; the shark's row lies between it and the second.
    ASSERT_GE(until([&] { return play->jumpToNextStep(); }, 400), 0);
    ASSERT_GE(until(standing, 400), 0);
    bool leapt = false;
    for (int attempt = 0; attempt < 6 && !leapt; ++attempt) {
        // Jump when the shark swims at the rabbit from 150 to 350 behind it.
        const auto jumpWhenComing = [&] {
            const double d = rabbit().x() - shark->x();
            return standing() && !shark->attacking() &&
                   ((shark->dir() == 0 && d > 150 && d < 350) || (shark->dir() == -128 && -d > 150 && -d < 350)) &&
                   play->jumpToNextStep();
        };
        if (until(jumpWhenComing, 900) < 0) break;
        if (until([&] { return shark->attacking(); }, 120) >= 0) {
            leapt = true;
            until([] { return false; }, 9);
            shoot("shark-leap");
            EXPECT_EQ(shark->display().currentFrame(), Shark::FRAME_LEAP);
            if (until([&] { return shark->holdPlayer() || !shark->attacking(); }, 60) >= 0 && shark->holdPlayer()) {
                until([] { return false; }, 6);
                shoot("shark-catch");
            }
        }
        body.revive();
        until(standing, 2000);
    }
    EXPECT_TRUE(leapt) << "the shark leapt at the rabbit crossing its row";
}

// The dark stage: darkness over the play with the pools of the start, the rabbit and the lamp
// steps, drawn at a quarter of the resolution.
TEST_F(StagePlayRenderTest, TheDarkStageIsDarkWithPoolsOfLightAndALampStepLightsUpWhenStoodOn) {
    auto levels = content.load({}, {"A3_S02"});
    start(*levels->getJSON("A3_S02"));
    auto& body = play->body();
    ASSERT_NE(dynamic_cast<Spotlight*>(body.spotlight()), nullptr) << "the drawn darkness";
    until([] { return false; }, RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 20);
    const int calls = shoot("dark-start");
    auto brightness = [](std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); };
    // The share of the frame that lies in the dark.
    auto darkShare = [&] {
        int dark = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (brightness(last.getPixel32(x, y)) < 40) ++dark;
        return double(dark) / (W * H);
    };
    EXPECT_LT(brightness(at(-330, 40)), 40) << "the top of the view lies in the dark";
    EXPECT_GT(darkShare(), 0.15);
    EXPECT_GT(brightness(at(350, 900)), 60) << "the start's pool reaches the view's right edge, without a seam";
    EXPECT_GT(brightness(at(rabbit().x(), rabbit().y() - 30)), 300) << "the rabbit stands in its light";
    StepData* lamp = nullptr;
    for (StepData* s : body.level()->getAllSteps())
        if (s->type() == StepData::TYPE_LIGHT && (!lamp || s->py > lamp->py)) lamp = s;
    ASSERT_NE(lamp, nullptr);
    const std::uint32_t before = brightness(at(lamp->x - 60, lamp->y));
    ASSERT_GE(until([&] { return play->jumpToNextStep(); }, 400), 0);
    ASSERT_GE(until([&] { return body.state() == GameBodyState::Neutral && rabbit().getLandingStep() == lamp; }, 600), 0);
    // The lamp's light fades in over half a second.
    until([] { return false; }, 40);
    shoot("dark-lit");
    EXPECT_EQ(lamp->currentState(), "on");
    EXPECT_GT(brightness(at(lamp->x - 60, lamp->y)), before + 60) << "the lamp lit its step";
    EXPECT_GT(darkShare(), 0.15) << "between the pools it stays dark";
    std::printf("[stage dark] %d draw calls with the darkness\n", calls);
}

// The snowy stage: flakes and crystals over the play, one batch each, moving with the world.
TEST_F(StagePlayRenderTest, TheSnowyStageShowsFlakesAndCrystalsOverThePlayThatWrapAfterTheScroll) {
    auto levels = content.load({}, {"A3_S03"});
    start(*levels->getJSON("A3_S03"));
    auto& body = play->body();
    std::vector<FloatingParticle*> fields;
    for (const auto& held : body.actorManager().groundPool().container())
        if (auto* f = dynamic_cast<FloatingParticle*>(held.get())) fields.push_back(f);
    ASSERT_EQ(fields.size(), 2u);
    ASSERT_NE(fields[0]->quadBatch(), nullptr);
    EXPECT_EQ(fields[0]->quadBatch()->numQuads(), 30);
    EXPECT_EQ(fields[1]->quadBatch()->numQuads(), 2);
    play->step(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 30);
    shoot("snow");
    const platform::BitmapData withSnow = last;
    for (auto* f : fields) f->graphic().setVisible(false);
    shoot("snow-hidden");
    int differing = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (withSnow.getPixel32(x, y) != last.getPixel32(x, y)) ++differing;
    EXPECT_GT(differing, 200) << "the snow shows over the play";
    for (auto* f : fields) f->graphic().setVisible(true);
    ASSERT_GE(play->stepUntil([&] { return play->jumpToNextStep(); }, 400), 0);
    play->step(60);
    shoot("snow-scrolled");
    for (auto* f : fields)
        for (const auto& p : f->particles()) {
            EXPECT_GE(p.x, f->bounds().x);
            EXPECT_LT(p.x, f->bounds().right());
            EXPECT_GE(p.y, f->bounds().y);
            EXPECT_LT(p.y, f->bounds().bottom());
        }
}

// The drawn scenery after the GPU context is made anew: the darkness and its lights are drawn
// again into a texture of the new context, the halo batches upload their vertices again and
// their program is fetched anew, and the frame looks as before.
TEST_F(StagePlayRenderTest, TheDarknessAndTheGoalLineLightsAreDrawnAgainOnANewGpuContext) {
    start(testsupport::LevelMapBuilder("begin@0,0; normal@0,-500 radius=100; goal@0,-900")
              .metadata({{"darkness", 1}})
              .build());
    auto& body = play->body();
    until([] { return false; }, RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 20);
    GoalLineLight* lights = nullptr;
    for (const auto& held : body.actorManager().groundPool().container())
        if (auto* g = dynamic_cast<GoalLineLight*>(held.get())) lights = g;
    ASSERT_NE(lights, nullptr);
    shoot("dark-goal");
    const platform::BitmapData before = last;
    const int uploads = lights->haloParticleBatches()[0]->uploads();
    EXPECT_GE(uploads, 1);
    // No step between: the halos wrote nothing new, so only the lost buffers make them upload.
    gpu->simulateContextLoss();
    shoot("dark-goal-new-context");
    EXPECT_EQ(lights->haloParticleBatches()[0]->uploads(), uploads + 1) << "the vertices went up to the new context";
    // The hue turned a little further and the water moves on by itself: otherwise the frame is
    // as it was, with its darkness (a darkness lost with the old context would show the play
    // bright, or black all over).
    double difference = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint32_t a = before.getPixel32(x, y), b = last.getPixel32(x, y);
            for (int shift : {0, 8, 16}) difference += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        }
    EXPECT_LT(difference / (W * H * 3), 8) << "the mean difference of a channel";
}

// A play that uses each item once, drawn as the stage screen shows it: the skim taken from the
// menu bouncing on the water, the skate's ice with the rabbit sliding on it, the balloon flying
// from its step to the rabbit and floating, the item cloud catching the rabbit, the pestle held.
TEST_F(StagePlayRenderTest, APlayUsingEveryItemOnceShowsEachFormOfTheRabbitAndWhatItsItemDoes) {
    start(testsupport::LevelMapBuilder("begin@0,0; normal@0,-520 radius=100 item=balloon; goal@0,-2600").build());
    auto& body = play->body();
    Player& r = play->rabbit();
    // Waits for the rabbit to stand with the body in "neutral"; the skim's last bounce, the thawed
    // ice and the jump off the cloud each end in the water, so the lives are topped up as a
    // continue would.
    auto settle = [&](int limit) {
        body.revive();
        return until([&] { return body.state() == GameBodyState::Neutral && r.getPlayerState() == PlayerState::Stand; }, limit);
    };
    auto fromMenu = [&](const char* item) {
        body.applyItemFromMenuCut(item);
        until([] { return false; }, RabbitGameBody::ITEM_CUT_LENGTH + 1);
        ASSERT_EQ(body.state(), GameBodyState::Neutral) << item;
        EXPECT_EQ(r.item(), item);
        EXPECT_EQ(r.modelName(), PlayerItems::modelNameFor(std::string(item)));
    };
    auto uses = [&] { return play->eventsOf<GameEvent::UseItem>().size(); };
    until([] { return false; }, RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 60);

    // Skim: a short hop to the left into the water, and a bounce.
    body.applyItemFromMenuCut("skim");
    until([] { return false; }, 3);
    shoot("item-skim-taken");
    until([] { return false; }, RabbitGameBody::ITEM_CUT_LENGTH);
    ASSERT_EQ(r.modelName(), "USAGI_0021");
    play->aimAndRelease(90, 110);
    const auto before = uses();
    ASSERT_GE(until([&] { return uses() > before; }, 200), 0);
    until([] { return false; }, 4);
    shoot("item-skim-bounce");
    EXPECT_EQ(r.getPlayerState(), PlayerState::Jump) << "bouncing on";
    ASSERT_GE(settle(2000), 0);

    // Skate: the water freezes; a hop onto the ice and a slide, until it thaws.
    fromMenu("skate");
    play->aimAndRelease(-90, 110);
    ASSERT_GE(until([&] { return r.getPlayerState() == PlayerState::Stand; }, 300), 0);
    EXPECT_EQ(r.getLandingStep(), nullptr) << "on the ice";
    until([] { return false; }, 10);
    shoot("item-skate-slide");
    EXPECT_FALSE(bluish(at(-330, 100))) << "the water is frozen pale";
    body.revive();
    ASSERT_GE(until([&] { return !r.item() && body.state() == GameBodyState::Neutral && r.getPlayerState() == PlayerState::Stand; },
                    2500),
              0);
    shoot("item-skate-thawed");
    EXPECT_TRUE(bluish(at(-330, 100))) << "thawed";

    // Cloud: a hop into the water lands on the cloud it makes; a jump off it bursts it.
    fromMenu("cloud");
    play->aimAndRelease(90, 110);
    ASSERT_GE(until([&] { return r.isOnCloud(); }, 300), 0);
    until([] { return false; }, 20);
    shoot("item-cloud");
    EXPECT_TRUE(whitish(at(r.x() - 40, r.y() + 10))) << "the white cloud beside the rabbit's feet";
    EXPECT_EQ(r.missCount(), 2) << "the skim's tenth contact and the thaw";
    ASSERT_GE(settle(200), 0);
    play->aimAndRelease(0, 120);
    EXPECT_FALSE(r.isOnCloud());
    ASSERT_GE(settle(2000), 0);

    // Pestle: held; it makes way for the balloon on the balloon's step.
    fromMenu("pestle");
    until([] { return false; }, 30);
    shoot("item-pestle");
    // Balloon: on to its step, where it flies to the rabbit; then a float.
    ASSERT_GE(until([&] { return play->jumpToNextStep(); }, 400), 0);
    ASSERT_GE(until([&] { return body.state() == GameBodyState::ApplyItem; }, 400), 0);
    EXPECT_EQ(r.item(), std::nullopt) << "the menu's pestle went on landing";
    until([] { return false; }, 18);
    shoot("item-flight");
    EXPECT_EQ(r.item(), std::nullopt) << "still flying";
    until([] { return false; }, 15);
    EXPECT_EQ(r.item(), "balloon");
    ASSERT_GE(settle(200), 0);
    play->aimAndRelease(0, 200);
    until([] { return false; }, 40);
    EXPECT_TRUE(r.isFloating());
    shoot("item-balloon-float");
    r.startLandingFromFloating();
    ASSERT_GE(settle(2000), 0);
    EXPECT_EQ(play->eventsOf<GameEvent::PurchaseItemFromMenu>().size(), 4u);
    EXPECT_GE(play->eventsOf<GameEvent::PurchaseItem>().size(), 1u);
}

// The water of the three sample sceneries, each shot mid-ripple: the rabbit jumps short into the
// water and its splash spreads rings over the mirrored sky and the steps' reflections, while a
// moving step dips the surface. Open sky with sun and clouds, the cave, the ocean.
TEST_F(StagePlayRenderTest, EachSceneryMirrorsItsSkyAndTheStepsAndTheSplashLeavesRings) {
    struct Case {
        const char* name;
        const char* family;
        const char* area;
        const char* metadata;
        // The sky's colour mirrored at the top left: blue for the skies, dark for the cave.
        bool dark;
    };
    const Case cases[] = {
        {"sky", "GAME_STAGE_SAMPLE", "AREA1", R"({"backgroundHasSun": 1, "backgroundHasClouds": 1})", false},
        {"cave", "GAME_STAGE_CAVE", "AREA4", R"({"backgroundIsCave": 1})", true},
        {"ocean", "GAME_STAGE_OCEAN", "AREA5", R"({"backgroundHasSun": 1})", false},
    };
    for (const auto& c : cases) {
        play.reset();
        trees.clear();
        game = content.load({"GAME_COMMON", c.family});
        LevelMedia::set(std::make_shared<AssetLevelMedia>(game, system));
        nlohmann::json map = testsupport::LevelMapBuilder(
                                 "begin@0,0; normal@0,-500 radius=100; normal@-200,-260 radius=70 motion=horizontal "
                                 "moveRadius=40 moveSpeed=2; goal@0,-1400")
                                 .build();
        map["metadata"] = nlohmann::json::parse(c.metadata);
        start(map, c.area);
        auto* water = dynamic_cast<BackgroundWater*>(play->body().water());
        ASSERT_NE(water, nullptr) << c.name;
        EXPECT_EQ(dynamic_cast<BackgroundWaterOcean*>(water) != nullptr, std::string(c.area) == "AREA5") << c.name;
        ASSERT_TRUE(water->drawn()) << c.name;
        // Steps drawn as the screen draws them: each frame steps the ripples once.
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                play->step();
                play->body().draw();
                loop.advance(RabbitGameBody::STEP_MS);
            }
        };
        frames(RabbitGameBody::PLAYER_ENTER_NUM_FRAMES + 30);
        ASSERT_EQ(play->body().state(), GameBodyState::Neutral) << c.name;
        play->aimAndRelease(-75, 60);
        ASSERT_GE(play->stepUntil([&] { return has(GameEvent::Miss::NAME); }, 300), 0) << c.name << ": into the water";
        frames(24);
        const int calls = shoot("water-" + std::string(c.name));
        EXPECT_LE(calls, 25) << c.name;
        // The mirrored sky over the top left quarter of the view, away from the splash.
        double red = 0, blue = 0, light = 0;
        int n = 0;
        for (double y = 40; y < 640; y += 40)
            for (double x = -340; x < -20; x += 40) {
                const std::uint32_t p = at(x, y);
                red += (p >> 16) & 0xFF;
                blue += p & 0xFF;
                light += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
                ++n;
            }
        if (c.dark)
            EXPECT_LT(light / n, 3 * 110) << c.name << ": the cave's ceiling is dark";
        else
            EXPECT_GT(blue / n, red / n + 40) << c.name << ": the sky is blue";
        // The splash's rings brighten and bend the water around it: the ripple field holds a
        // trough and a crest there, and the picture near it differs from the same place a
        // second later once they have spread.
        const platform::BitmapData field = testsupport::targetPixels(water->rippleSource()->targetTexture());
        int low = 255, high = 0;
        for (int y = 0; y < field.height(); y += 2)
            for (int x = 0; x < field.width(); x += 2) {
                const int h = int((field.getPixel32(x, y) >> 16) & 0xFF);
                low = std::min(low, h);
                high = std::max(high, h);
            }
        EXPECT_LT(low, 120) << c.name << ": a trough";
        EXPECT_GT(high, 134) << c.name << ": a crest";
    }
}

// The sample content's seven rabbit models: each comes with its controller, and every label the
// controller plays lies on the model's timeline.
TEST_F(StagePlayRenderTest, EverySampleRabbitModelHasItsControllerAndTheLabelsItPlays) {
    for (const char* name : {"USAGI_0001", "USAGI_0011", "USAGI_0012", "USAGI_0021", "USAGI_0031", "USAGI_0041", "USAGI_0051"}) {
        auto controller = LevelMedia::get().getModel3D(name);
        ASSERT_NE(controller, nullptr) << name;
        EXPECT_EQ(controller, LevelMedia::get().getModel3D(name)) << "one controller per model";
        platform::Animator* animator = controller->usagi()->animator();
        ASSERT_NE(animator, nullptr) << name;
        const platform::AnimationLibrary& library = animator->library();
        const int last = library.lastFrame(library.clips.at(static_cast<std::size_t>(library.timeline)));
        for (const auto& label : controller->labels()) {
            EXPECT_NE(animator->label(label.name), nullptr) << name << " " << label.name;
            EXPECT_LE(label.last, last) << name << " " << label.name << " lies on the timeline";
        }
        EXPECT_FALSE(controller->labels().empty()) << name;
    }
    EXPECT_EQ(PlayerItems::modelNameFor(std::string("balloon")), "USAGI_0011");
}

}  // namespace
}  // namespace rabbit
