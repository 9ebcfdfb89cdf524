// The effect actors: how long each lives, how it moves and fades, and the shared bursts.
#include <gtest/gtest.h>

#include <functional>

#include "game/actor/effect/ActorEffectUtil.h"
#include "game/actor/effect/BalloonSmoke.h"
#include "game/actor/effect/CrossLight.h"
#include "game/actor/effect/FlashLight.h"
#include "game/actor/effect/FreezeImpact.h"
#include "game/actor/effect/FreezeParticle.h"
#include "game/actor/effect/JumpSmoke.h"
#include "game/actor/effect/PollenParticle.h"
#include "game/actor/effect/PurpleSmoke.h"
#include "game/actor/effect/RadialLight.h"
#include "game/actor/effect/Shadow.h"
#include "game/actor/effect/ShockWave.h"
#include "game/actor/effect/Smoke.h"
#include "game/actor/effect/SplashParticle.h"
#include "game/actor/effect/StarParticle.h"
#include "game/actor/effect/SwitchLight.h"
#include "game/actor/effect/TriangleLight.h"
#include "game/actor/effect/WarpParticle.h"
#include "game/actor/effect/WaterImpact.h"
#include "game/level/Level.h"
#include "support/level/LevelMapBuilder.h"
#include "../ViewFixture.h"

using namespace rabbit;

namespace {

// GoogleTest builds a new fixture for each test, so the manager, its pools, the media and the
// manual clock start fresh and no effect carries over.
class EffectActorsTest : public testsupport::ViewFixture {};

TEST_F(EffectActorsTest, EachEffectLivesItsNumberOfSteps) {
    // The factories capture this anchor by reference, so it has to outlive the loop that calls
    // them.
    testsupport::FakeCylinderActor anchor(0, 0, 0);
    struct Case {
        const char* name;
        // A factory is stored instead of a finished actor, because the frame count has to be set
        // in the media before the effect asks for its clip.
        std::function<std::unique_ptr<Actor>()> make;
        int frames;
        int steps;
    };
    const std::vector<Case> cases{
        {"PurpleSmoke", [] { return std::make_unique<PurpleSmoke>(); }, 1, 140},
        {"Smoke", [] { return std::make_unique<Smoke>(); }, 1, 60},
        {"BalloonSmoke", [] { return std::make_unique<BalloonSmoke>(); }, 1, 20},
        {"StarParticle", [] { return std::make_unique<StarParticle>(); }, 1, 12},
        {"ShockWave", [] { return std::make_unique<ShockWave>(); }, 1, 10},
        {"WarpParticle", [] { return std::make_unique<WarpParticle>(); }, 1, 27},
        {"FlashLight", [] { return std::make_unique<FlashLight>(); }, 1, 50},
        {"SwitchLight", [&] { return std::make_unique<SwitchLight>(anchor); }, 1, 70},
        {"FreezeImpact", [] { return std::make_unique<FreezeImpact>(); }, 1, 200},
        {"PollenParticle", [&] { return std::make_unique<PollenParticle>(anchor, 0, 0); }, 1, 99},
        // A clip of n frames: 2n + 1 and 4n + 1 steps.
        {"JumpSmoke of 1", [] { return std::make_unique<JumpSmoke>(); }, 1, 3},
        {"JumpSmoke of 5", [] { return std::make_unique<JumpSmoke>(); }, 5, 11},
        {"WaterImpact of 1", [] { return std::make_unique<WaterImpact>(); }, 1, 5},
        {"WaterImpact of 4", [] { return std::make_unique<WaterImpact>(); }, 4, 17},
    };
    for (const auto& c : cases) {
        // getClip copies this number into the picture it hands out, so changing it after make()
        // would not alter the clip's length.
        media.frames = c.frames;
        Actor& a = add(c.make());
        // lifetime counts the runs until the actor has left the pools and gives up at 1000, so an
        // effect that never ended would fail here with 1000 instead of hanging.
        EXPECT_EQ(lifetime(a), c.steps) << c.name;
    }
}

TEST_F(EffectActorsTest, AClipShowsEachFrameForItsStepsInOrder) {
    media.frames = 3;
    auto& smoke = add(std::make_unique<JumpSmoke>());
    auto& clip = dynamic_cast<testsupport::FramedMedia::Framed&>(smoke.graphic().childAt(0));
    for (int i = 0; i < 6; ++i) manager.run();
    // Three frames shown for two steps each fill exactly six runs. The seventh removes the smoke,
    // which agrees with 2 * 3 + 1 = 7.
    EXPECT_EQ(clip.shown, (std::vector<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(clip.name(), "EFFECT_JUMPSMOKE");
    EXPECT_EQ(lifetime(smoke), 1);
}

TEST_F(EffectActorsTest, APurpleSmokeDriftsSlowsSinksBackAndFadesOnlyAfterItsThirtiethStep) {
    MathEx::setRandomSource([] { return 0.5; });
    auto smoke = std::make_unique<PurpleSmoke>();
    // The velocity is set before the puff joins the manager, so its first step already moves with
    // it.
    smoke->vx = 3;
    smoke->vz = -2;
    auto& puff = add(std::move(smoke), 10, 20, -10);
    EXPECT_DOUBLE_EQ(puff.graphic().scaleX(), 2.0);
    EXPECT_DOUBLE_EQ(puff.height(), 10);
    manager.run();
    // The move uses the old velocity, which is slowed only afterwards: x is 10 + 3 = 13 and z is
    // -10 - 2 = -12. Slowing first would leave x at about 12.91.
    EXPECT_DOUBLE_EQ(puff.x(), 13);
    EXPECT_DOUBLE_EQ(puff.z(), -12);
    EXPECT_DOUBLE_EQ(puff.vx, 3 / 1.03);
    EXPECT_DOUBLE_EQ(puff.vz, -2 + 0.03);
    EXPECT_DOUBLE_EQ(puff.graphic().scaleX(), 2 / 1.05);
    // One step has already run, so counting from 1 brings the total to 30. The 31st step is the
    // first to divide the alpha by 1.05, giving about 0.952.
    for (int i = 1; i < 30; ++i) manager.run();
    EXPECT_DOUBLE_EQ(puff.graphic().alpha(), 1) << "no fading up to count 30";
    manager.run();
    EXPECT_DOUBLE_EQ(puff.graphic().alpha(), 1 / 1.05);
}

TEST_F(EffectActorsTest, CircleSmokeOfNoneAddsNothingAndOfRadiusZeroStartsEveryPuffAtTheActor) {
    // The host is a plain Smoke that lends only its position, and it does not show up in the
    // search for PurpleSmoke.
    auto& host = add(std::make_unique<Smoke>());
    ActorEffectUtil::circleSmoke(host, 30, 0);
    EXPECT_TRUE(effects<PurpleSmoke>().empty());
    host.setX(5);
    host.setY(7);
    host.setZ(-3);
    ActorEffectUtil::circleSmoke(host, 0, 6);
    auto puffs = effects<PurpleSmoke>();
    ASSERT_EQ(puffs.size(), 6u);
    for (auto* p : puffs) {
        EXPECT_DOUBLE_EQ(p->x(), 5);
        EXPECT_DOUBLE_EQ(p->y(), 7);
        EXPECT_DOUBLE_EQ(p->z(), -13) << "10 above the actor";
        // The rise is checked as a range because this test fixes no random source. The tiny margin
        // lets a value of exactly -2 pass.
        EXPECT_LT(p->vz, -2 + 1e-12);
        EXPECT_GE(p->vz, -6);
    }
}

TEST_F(EffectActorsTest, ASplashDropWithNoRiseFallsBackInItsSecondStepLeavingASmallSmokeOnTheWater) {
    auto drop = std::make_unique<SplashParticle>();
    // Direction 0 points along positive x, so a speed of 2 moves the drop to 2 in its first step
    // and to 4 in its second.
    drop->dir = 0;
    drop->speed = 2;
    drop->vz = 0;
    auto& d = add(std::move(drop), 0, 0, 0);
    manager.run();
    EXPECT_TRUE(effects<JumpSmoke>().empty());
    EXPECT_DOUBLE_EQ(d.x(), 2);
    EXPECT_EQ(lifetime(d), 1);
    auto smokes = effects<JumpSmoke>();
    // The smoke takes over the x reached by the second move but is put at z 0, the water level,
    // and not at the height to which the drop had fallen.
    ASSERT_EQ(smokes.size(), 1u);
    EXPECT_DOUBLE_EQ(smokes[0]->z(), 0);
    EXPECT_DOUBLE_EQ(smokes[0]->x(), 4);
    EXPECT_DOUBLE_EQ(smokes[0]->graphic().scaleX(), 0.2);
}

TEST_F(EffectActorsTest, SplashParticlesStartInTheActorsGroundBoxAtWaterLevelRising) {
    auto& host = add(std::make_unique<Smoke>(), 100, 200, -40);
    host.setRadius(30);
    // The arguments are the number of drops, the lowest and highest speed, and the lowest and
    // highest rise. A rise of 3 to 5 becomes a vz from -3 down to, but not including, -5.
    ActorEffectUtil::splashParticles(host, 12, 2, 6, 3, 5);
    auto drops = effects<SplashParticle>();
    ASSERT_EQ(drops.size(), 12u);
    for (auto* d : drops) {
        EXPECT_GE(d->x(), 70);
        EXPECT_LT(d->x(), 130);
        // The ground box is flatter than it is wide: a radius of 30 gives 30 to either side in x
        // but 20 in y, which is two thirds.
        EXPECT_GE(d->y(), 180);
        EXPECT_LT(d->y(), 220);
        // The drops start at 0 although the host is at -40, so its height is not passed on to
        // them.
        EXPECT_DOUBLE_EQ(d->z(), 0);
        EXPECT_GE(d->speed, 2);
        EXPECT_LT(d->speed, 6);
        EXPECT_LE(d->vz, -3);
        EXPECT_GT(d->vz, -5);
        EXPECT_GE(d->dir, 0);
        EXPECT_LT(d->dir, 360);
    }
}

TEST_F(EffectActorsTest, AWaterSplashDroppedInsideAStepMovesToItsRimInItsFirstStepAndStays) {
    Level level(body);
    level.generateSequence(testsupport::LevelMapBuilder("begin@0,1000; normal@0,600 radius=100; goal@0,-200").build(), 60);
    // The splash finds the steps through the body's level, so this has to be set before the splash
    // runs.
    body.levelPtr = &level;
    level.update();
    StepData* s = nullptr;
    // The loop keeps the last step that is not of type begin. The checks use that step's own
    // position and radius, so they hold whichever one it is.
    for (StepData* candidate : level.getAllSteps())
        if (candidate->type() != "begin") s = candidate;
    ASSERT_NE(s, nullptr);
    // Three frames give the splash 4 * 3 + 1 = 13 steps, so it is still alive when its position is
    // read after the second run.
    media.frames = 3;
    auto& splash = add(std::make_unique<WaterImpact>(), s->x + 30, s->y + 20, 0);
    manager.run();
    EXPECT_NEAR(s->distance(splash.x(), splash.y()), s->radius, 1e-9);
    const double x = splash.x(), y = splash.y();
    manager.run();
    // Exact equality shows that the second step leaves the position alone, whereas the first,
    // computed onto the rim, is allowed a rounding margin.
    EXPECT_DOUBLE_EQ(splash.x(), x);
    EXPECT_DOUBLE_EQ(splash.y(), y);
    // The level is local to this test and dies before the fixture disposes of the manager, so the
    // body must not keep pointing to it.
    body.levelPtr = nullptr;
}

TEST_F(EffectActorsTest, AShadowFollowsItsTargetShrinksWithHeightAndNeverFadesBelowThreeTenths) {
    testsupport::FakeCylinderActor target(0, 0, 0);
    // The shadow is added directly because the fixture's add would set its z to 0 and overwrite
    // the -10 checked next.
    auto& shadow = dynamic_cast<Shadow&>(manager.addObject(std::make_unique<Shadow>(target)));
    EXPECT_DOUBLE_EQ(shadow.z(), -10);
    EXPECT_EQ(shadow.prio(), -1);
    struct Case {
        double targetZ, scale, alpha;
    };
    // With h as the height above -10, the scale is 1 - h / 1000 and the alpha 1 - h / 500 but at
    // least 0.3. At -260, h is 250, giving 0.75 and 0.5. At -2010, h is 2000, so the scale reaches
    // -1 while the alpha is held at 0.3.
    for (const Case& c : {Case{-10, 1, 1}, Case{-260, 0.75, 0.5}, Case{-2010, -1, 0.3}}) {
        target.setX(40);
        target.setY(50);
        target.setZ(c.targetZ);
        manager.run();
        EXPECT_DOUBLE_EQ(shadow.x(), 40);
        EXPECT_DOUBLE_EQ(shadow.y(), 50);
        EXPECT_DOUBLE_EQ(shadow.graphic().scaleX(), c.scale) << c.targetZ;
        EXPECT_DOUBLE_EQ(shadow.graphic().alpha(), c.alpha) << c.targetZ;
    }
    // lifetime returns its limit when the actor is still pooled, so 300 means that the shadow
    // outlasted the count.
    EXPECT_EQ(lifetime(shadow, 300), 300) << "no end of its own";
}

TEST_F(EffectActorsTest, AnEffectFollowingAnActorThatIsGoneStaysWhereItWas) {
    auto& view = add(std::make_unique<Smoke>(), 10, 20);
    // The radius is set before the light is built, because the light's scale is checked before any
    // step runs: 75 / 37.5 = 2.
    view.setRadius(75);
    auto& light = add(std::make_unique<SwitchLight>(view));
    auto& pollen = add(std::make_unique<PollenParticle>(view, 5, 0));
    EXPECT_DOUBLE_EQ(light.graphic().scaleX(), 2) << "radius / 37.5";
    manager.run();
    EXPECT_DOUBLE_EQ(light.x(), view.x());
    view.vanish();
    manager.run();
    ASSERT_FALSE(pooled(view));
    // The position is read after the view has left the pool, so the next run is one in which the
    // pollen has nothing left to follow. Both followers are far from their own ends at 99 and 70
    // steps.
    const double px = pollen.x();
    manager.run();
    EXPECT_DOUBLE_EQ(pollen.x(), px);
    EXPECT_TRUE(pooled(light));
}

TEST_F(EffectActorsTest, IceGlitterStaysWhileTheIceHoldsAndVanishesWhileItThaws) {
    MathEx::setRandomSource([] { return 0.999; });
    auto& glint = add(std::make_unique<FreezeParticle>());
    EXPECT_EQ(glint.delay(), 229);
    EXPECT_FALSE(glint.graphic().visible());
    EXPECT_EQ(lifetime(glint, 5000), 5000) << "never while the ice holds";
    EXPECT_GE(glint.size(), FreezeParticle::MIN_SIZE);
    EXPECT_GE(glint.graphic().alpha(), FreezeParticle::MIN_ALPHA);
    EXPECT_TRUE(glint.graphic().visible());
    EXPECT_GE(glint.y(), 0);
    EXPECT_LE(glint.y(), 1280);
    rabbit.defreezing = true;
    auto& fresh = add(std::make_unique<FreezeParticle>());
    // These 229 runs use up the delay of the new glint, so that the count below measures the
    // thawing alone.
    for (int i = 0; i < 229; ++i) manager.run();
    // Size about 2 thawing by 1.05 a step: under 0.02 after about 95 steps.
    const int steps = lifetime(fresh);
    EXPECT_GE(steps, 90);
    EXPECT_LE(steps, 100);
}

TEST_F(EffectActorsTest, ACrossLightAddsEightSparklesAndEndsAfterOneSecondSeventySix) {
    auto& cross = add(std::make_unique<CrossLight>());
    EXPECT_EQ(cross.sparklesAdded(), 0);
    // Time here comes from the tween clock, not from manager steps. The total goes 0.05, 0.35,
    // 1.65 and 1.85 s, so the last two lie on either side of the end at 1.76 s.
    seconds(0.05);
    EXPECT_EQ(cross.sparklesAdded(), 0);
    seconds(0.3);
    EXPECT_EQ(cross.sparklesAdded(), 8);
    seconds(1.3);
    // The clock only moves the tweens on; an ended effect leaves the pool when the manager runs,
    // so a run comes before each look into the pool.
    manager.run();
    EXPECT_TRUE(pooled(cross));
    seconds(0.2);
    manager.run();
    EXPECT_FALSE(pooled(cross));
}

TEST_F(EffectActorsTest, ARadialLightSendsFortyRaysRoundTheTurnAndVanishesWhenTheLastHasEnded) {
    auto& light = add(std::make_unique<RadialLight>());
    ASSERT_EQ(light.rays().size(), 40u);
    EXPECT_DOUBLE_EQ(light.graphic().scaleX(), 2);
    EXPECT_FALSE(light.rays()[39]->visible());
    // Forty rays share the turn in negative direction, so ray 10 lies at -10 * 2 * PI / 40 = -PI /
    // 2.
    EXPECT_NEAR(light.rays()[10]->rotation(), -MathEx::PI / 2, 1e-9);
    EXPECT_EQ(light.rays()[0]->vertexColor(0), 0x80FF80u);
    EXPECT_DOUBLE_EQ(light.rays()[0]->vertexAlpha(1), 0);
    seconds(0.5);
    // Ray 39 waits 39 * 0.005 = 0.195 s, so it is hidden at the start and visible at 0.5 s.
    EXPECT_TRUE(light.rays()[39]->visible());
    seconds(0.5);
    manager.run();
    EXPECT_TRUE(pooled(light)) << "the last ray starts 0.195 s late";
    seconds(0.2);
    manager.run();
    EXPECT_FALSE(pooled(light));
}

}  // namespace
