// The defaults of the step-behaviour contract: configuration, pictures and shadow, landing and
// hovering, standing and items, the wobble and the spawn on the tween clock, the ghost push.
#include <cmath>

#include <gtest/gtest.h>

#include "game/level/Level.h"
#include "game/level/LevelConfigData.h"
#include "game/level/StepData.h"
#include "game/level/behavior/StepBehaviorBase.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/StepPlayFixture.h"
#include "support/level/PlayDoubles.h"

using namespace rabbit;
using namespace testsupport;
using Json = nlohmann::json;

namespace {

class StepBehaviorBaseTest : public StepPlayFixture {
protected:
    // Makes a step of the given type together with the configuration records it may match. With
    // none given, the defaults of the base class apply.
    StepData& make(Json data, const std::string& type = "normal", std::vector<Json> configs = {}) {
        return StepPlayFixture::make(type, std::move(data), configs);
    }
    // Gives the behaviour as its base class, for baseRadius and hasRunningTween.
    static StepBehaviorBase& base(StepData& s) { return as<StepBehaviorBase>(s); }
};

using C = LevelMapBuilder;

TEST_F(StepBehaviorBaseTest, ConfigurationMatchesTypeAndSubtypeAndTheLaterRecordWins) {
    // A record of subtype 0 holds for the other subtypes too: step one has subtype 1 by default
    // and takes both such records. Step two also takes the one for subtype 2, which replaces the
    // radius 100 with 200.
    const std::vector<Json> configs = {
        C::config("breakable", 0, {{"radius", 100}, {"se_land", "SE_A"}}),
        C::config("breakable", 2, {{"radius", 200}, {"height", 30}}),
        C::config("breakableIce", 0, {{"radius", 999}, {"height", 99}}),
        C::config("breakable", 0, {{"se_land", "SE_B"}}),
    };
    StepData& two = make({{"viewTypeNumber", 2}}, "breakable", configs);
    StepData& one = make({}, "breakable", configs);
    StepData& ice = make({}, "breakableIce", configs);
    EXPECT_DOUBLE_EQ(base(two).baseRadius(), 200);
    EXPECT_DOUBLE_EQ(two.height, 30);
    EXPECT_DOUBLE_EQ(base(one).baseRadius(), 100);
    // No record for this step gives a height, so it keeps the default of 10.
    EXPECT_DOUBLE_EQ(one.height, 10);
    // The type must match as a whole; "breakable" records do not reach "breakableIce", though its
    // name starts the same.
    EXPECT_DOUBLE_EQ(base(ice).baseRadius(), 999);
    EXPECT_DOUBLE_EQ(ice.height, 99);
    EXPECT_DOUBLE_EQ(one.radius, 225);  // the design size never resizes the step

    rabbit.place(0, 0);
    one.behavior().onPlayerStand(rabbit);
    // The configured landing sound replaces the footsteps; a breakable step then cracks.
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_B", "SE_GIMMICK_BREAKING"}));

    // Values of the wrong kind do not stop the build. The radius falls back to 225, while the
    // height becomes 0 and not the default of 10.
    StepData& odd = make({}, "normal", {C::config("normal", 0, {{"radius", "big"}, {"height", {1}}})});
    EXPECT_DOUBLE_EQ(base(odd).baseRadius(), 225);  // a design size of 0 would scale everything to infinity
    EXPECT_DOUBLE_EQ(odd.height, 0);
    // A later record normally wins, but a radius that is zero, negative or null is passed over and
    // the earlier 90 stays.
    for (Json bad : {Json(0), Json(-50), Json(nullptr)}) {
        StepData& s = make({}, "normal", {C::config("normal", 0, {{"radius", 90}}), C::config("normal", 0, {{"radius", bad}})});
        EXPECT_DOUBLE_EQ(base(s).baseRadius(), 90) << bad.dump();
    }
}

TEST_F(StepBehaviorBaseTest, ShadowIsSubtypeOneOfTheShadowClipScaledByTheStepsSize) {
    // The scale is the step radius divided by the design radius, times the configured rate, which
    // is 4 by default. So 112.5 / 225 * 4 = 2, and in the last case 100 / 50 = 2, times 1 across
    // and times 0.5 down.
    struct Case {
        double radius;
        Json config;
        std::string clip;
        int frame;
        double sx, sy;
    } cases[] = {
        {225, Json::object(), "OBJ_SHADOW_STEP_01$", 0, 4, 4},
        {112.5, Json::object(), "OBJ_SHADOW_STEP_01$", 0, 2, 2},
        {100, {{"radius", 50}, {"reflex_name", "OBJ_RING"}, {"reflex_index", 3}, {"reflex_scaleXRate", 1}, {"reflex_scaleYRate", 0.5}},
         "OBJ_RING_01$", 3, 2, 1},
    };
    for (const auto& c : cases) {
        // Subtype 7 must not show up in the clip name: the shadow clip ends in _01 for it as well.
        StepData& s = make({{"radius", c.radius}, {"viewTypeNumber", 7}}, "normal", {C::config("normal", 0, c.config)});
        FakeStepView& view = show(s);
        auto& g = view.reflex()->graphic();
        ASSERT_EQ(g.numChildren(), 1u);
        EXPECT_EQ(g.childAt(0).name(), c.clip);
        EXPECT_EQ(g.childAt(0).currentFrame(), c.frame);
        EXPECT_EQ(g.childAt(0).color(), 0xA04010u);  // the evening shadow
        EXPECT_DOUBLE_EQ(g.scaleX(), c.sx);
        EXPECT_DOUBLE_EQ(g.scaleY(), c.sy);
        view.setX(12);
        view.setY(34);
        // The reflection does not follow by itself; this call copies the place of the view to it.
        s.behavior().onReflexUpdate(*view.reflex(), view);
        EXPECT_DOUBLE_EQ(view.reflex()->x(), 12);
        EXPECT_DOUBLE_EQ(view.reflex()->y(), 34);
    }
}

// Makes pictureName callable from the tests. It is static, so no step is needed.
struct NameProbe : StepBehaviorBase {
    using StepBehaviorBase::pictureName;
};

TEST_F(StepBehaviorBaseTest, PicturesAreNamedByTwoDigitSubtype) {
    EXPECT_EQ(NameProbe::pictureName("OBJ_STEP", 3), "OBJ_STEP_03$");
    EXPECT_EQ(NameProbe::pictureName("OBJ_STEP", 12), "OBJ_STEP_12$");
    // The start step draws frame 0 of its picture, never wobbles and plays no sound.
    StepData& start = make({{"motion", "stop"}, {"px", 0}, {"py", 0}}, "begin");
    EXPECT_DOUBLE_EQ(start.radius, 20);
    show(start);
    EXPECT_EQ(media->images, (std::vector<std::string>{"OBJ_START_01$#0"}));
    // 15 is off the centre but inside the radius of 20, a place where an ordinary step would pop
    // and tilt.
    rabbit.place(15, 0);
    start.behavior().onPlayerJumping(rabbit);
    start.behavior().onPlayerStand(rabbit);
    EXPECT_DOUBLE_EQ(start.z, 0);
    EXPECT_TRUE(media->sounds.empty());
    // Without wobble and sound, standing on the start step still sets the respawn point and
    // returns the game to neutral.
    EXPECT_EQ(rabbit.respawnPoints, (std::vector<StepData*>{&start}));
    EXPECT_EQ(body.stateChanges, (std::vector<std::string>{"neutral"}));
    EXPECT_FALSE(start.behavior().isCausingWave());
}

TEST_F(StepBehaviorBaseTest, DefaultsOfTheQueries) {
    StepData& s = make({{"radius", 90}, {"px", 10}, {"py", 40}});
    IStepBehavior& b = s.behavior();
    EXPECT_TRUE(b.isRespawnable());
    EXPECT_TRUE(b.isLandable());
    EXPECT_TRUE(b.isCausingWave());
    EXPECT_FALSE(b.dizzily());
    EXPECT_DOUBLE_EQ(s.top(), -10);
    // The wave radius is 1.5 times the step radius, 90 * 1.5 = 135, and the wobble wave is 1.3
    // times that, 175.5.
    EXPECT_DOUBLE_EQ(b.waveRadius(), 135);
    EXPECT_DOUBLE_EQ(b.wobbleWaveRadius(), 175.5);
    // A solid step is measured at its far rim. The disc is flattened by 1.5 on screen, so the rim
    // lies 90 / 1.5 = 60 above the centre; a ghost, further down, is measured at the centre
    // itself.
    EXPECT_DOUBLE_EQ(b.getGraphicCriterion().y, 40 - 60);
    Rect r = b.calcViewRectFromArea(Rect{0, 100, 50, 50});
    EXPECT_DOUBLE_EQ(r.top(), 90);
    // The room below grows with the step: 20 * 90 / 225 = 8, plus a fixed 10, takes the bottom
    // from 150 to 168. The top moves up by 10.
    EXPECT_DOUBLE_EQ(r.bottom(), 150 + 20 * 90 / 225.0 + 10);
    EXPECT_EQ(b.getParams(), (Json{{"reversed", false}, {"viewTypeNumber", 1}}));
    s.ghost = true;
    EXPECT_FALSE(b.isLandable());
    EXPECT_FALSE(b.isCausingWave());
    EXPECT_DOUBLE_EQ(b.getGraphicCriterion().y, 40);
}

TEST_F(StepBehaviorBaseTest, ComingDownLandsOnTheDiscAndHoversBeyondTheRim) {
    StepData& s = make({{"radius", 100}, {"px", 0}, {"py", 0}});
    // Screen y counts 1.5 times on the ground, so this is a distance of exactly 100, and the rim
    // still belongs to the disc. One unit more makes 101.5 and leads to hovering.
    rabbit.place(0, 100 / 1.5);  // centre on the rim
    s.behavior().onPlayerLanding(rabbit);
    rabbit.place(0, 100 / 1.5 + 1);  // just beyond, its cylinder still over the disc
    s.behavior().onPlayerLanding(rabbit);
    EXPECT_EQ(rabbit.playerStates, (std::vector<std::string>{"landing", "hover"}));
    // Hovering also counts as having landed on the step, so both calls leave an entry.
    EXPECT_EQ(rabbit.landedOn.size(), 2u);

    rabbit.playerStates.clear();
    rabbit.setVz(-3);  // rising: a collision does nothing
    s.behavior().onPlayerCollision(rabbit);
    // Height is negative z, so a positive vz means coming down. At 0, the top of a jump, a
    // collision is still ignored.
    rabbit.setVz(0);
    s.behavior().onPlayerCollision(rabbit);
    EXPECT_TRUE(rabbit.playerStates.empty());
    rabbit.setVz(2);
    rabbit.place(0, 0);
    s.behavior().onPlayerCollision(rabbit);
    EXPECT_EQ(rabbit.playerStates, (std::vector<std::string>{"landing"}));
}

TEST_F(StepBehaviorBaseTest, StandingSetsRespawnWobblesSoundsAndReturnsToNeutral) {
    StepData& s = make({{"px", 0}, {"py", 0}});
    rabbit.place(0, 0);
    s.behavior().onPlayerStand(rabbit);
    EXPECT_EQ(rabbit.respawnPoints, (std::vector<StepData*>{&s}));
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_FOOTSTEPS_NORMAL"}));
    EXPECT_EQ(body.stateChanges, (std::vector<std::string>{"neutral"}));
    // The step pops 5 up at once, and the tween then brings it back to rest.
    EXPECT_DOUBLE_EQ(s.z, -5);
    EXPECT_TRUE(base(s).hasRunningTween());
}

TEST_F(StepBehaviorBaseTest, AnItemStepGivesItsItemUnlessTheRabbitHoldsItAlready) {
    // The cut scene is left out in one case alone: the rabbit holds the same item and does not
    // have it from the menu. Holding nothing, another item or a menu item plays it.
    struct Case {
        std::optional<std::string> held;
        bool fromMenu;
        bool cut;
    } cases[] = {{"skim", false, false}, {std::nullopt, false, true}, {"pestle", false, true}, {"skim", true, true}};
    for (const auto& c : cases) {
        StepData& s = make({{"item", "skim"}, {"px", 0}, {"py", 0}});
        FakeStepView& view = show(s);
        auto* item = dynamic_cast<FakeItemView*>(view.getItemView());
        ASSERT_NE(item, nullptr);
        // The body and the rabbit are shared by the cases, so what earlier ones recorded has to go
        // first.
        body.stateChanges.clear();
        body.itemCuts.clear();
        rabbit.item_ = c.held;
        rabbit.fromMenu = c.fromMenu;
        s.behavior().onPlayerStand(rabbit);
        if (c.cut) {
            EXPECT_EQ(body.itemCuts, (std::vector<StepData*>{&s}));
            // With a cut scene the return to neutral is left out and the item stays in sight; the
            // scene takes the place of both.
            EXPECT_TRUE(body.stateChanges.empty());
            EXPECT_TRUE(item->states.empty());
        } else {
            EXPECT_TRUE(body.itemCuts.empty());
            EXPECT_EQ(body.stateChanges, (std::vector<std::string>{"neutral"}));
            EXPECT_EQ(item->states, (std::vector<std::string>{"hidden"}));
        }
        // Standing on: the cut scene starts again while the rabbit lacks the item.
        body.itemCuts.clear();
        // Starts from a state other than standing, so that the change to standing before the scene
        // can be seen.
        rabbit.state_ = PlayerState::Grapple;
        rabbit.playerStates.clear();
        s.behavior().onLandedPlayerUpdate(rabbit);
        EXPECT_EQ(body.itemCuts.size(), c.cut ? 1u : 0u);
        EXPECT_EQ(rabbit.playerStates, c.cut ? std::vector<std::string>{"stand(no run)"} : std::vector<std::string>{});
        s.behavior().onPlayerAway(rabbit);
        // Leaving the step makes the item wait for its return, whether or not it was given.
        EXPECT_EQ(item->states.back(), "waitRespawn");
    }
}

TEST_F(StepBehaviorBaseTest, SlippingOutStopsTheRabbitAndStartsItsFall) {
    StepData& s = make({});
    rabbit.setVx(3);
    rabbit.setVy(-2);
    // The speed along the ground has to go, or the rabbit would drift on while it falls.
    s.behavior().onPlayerSlippingOut(rabbit);
    EXPECT_EQ(rabbit.vx(), 0);
    EXPECT_EQ(rabbit.vy(), 0);
    EXPECT_EQ(rabbit.fallStarts, 1);
}

TEST_F(StepBehaviorBaseTest, TheWobbleTiltIsCappedAndSettlesOnTheTweenClock) {
    StepData& rim = make({{"radius", 100}, {"px", 0}, {"py", 0}});
    StepData& fifth = make({{"radius", 100}, {"px", 0}, {"py", 0}});
    rabbit.place(100, 0);  // ratio 1
    rim.behavior().onPlayerJumping(rabbit);
    rabbit.place(20, 0);  // ratio 0.2
    fifth.behavior().onPlayerJumping(rabbit);
    // The tilt is 8 times the distance from the centre over the radius, at most 1.6, and leans
    // against the side of the rabbit. Ratio 0.2 just reaches the cap, so the rim at ratio 1 tilts
    // no further.
    EXPECT_DOUBLE_EQ(rim.rotation, -1.6);
    EXPECT_DOUBLE_EQ(fifth.rotation, -1.6);
    EXPECT_DOUBLE_EQ(rim.z, -5);
    seconds(3);
    // The settling takes between 3 and 7.1 seconds, so waits in these tests that must outlast it
    // use more than 7.
    EXPECT_TRUE(base(rim).hasRunningTween());
    seconds(4.1);
    EXPECT_FALSE(base(rim).hasRunningTween());
    EXPECT_NEAR(rim.z, 0, 1e-9);
    EXPECT_NEAR(rim.rotation, 0, 1e-9);
}

TEST_F(StepBehaviorBaseTest, ASecondWobbleFinishesTheFirstAndPopsFromRest) {
    StepData& s = make({{"radius", 100}, {"px", 0}, {"py", 0}});
    rabbit.place(-50, 0);
    s.behavior().onPlayerJumping(rabbit);
    seconds(0.5);
    rabbit.place(5, 0);
    // The first wobble is half a second old and tilts the other way. It is brought to its end
    // first; otherwise the new one would start from a half-swung step and not from z 0.
    s.behavior().onPlayerJumping(rabbit);
    EXPECT_DOUBLE_EQ(s.z, -5);
    // Ratio 5 / 100 = 0.05, times 8, gives 0.4, which is below the cap.
    EXPECT_DOUBLE_EQ(s.rotation, -0.4);
    seconds(7.1);
    EXPECT_NEAR(s.rotation, 0, 1e-9);
}

TEST_F(StepBehaviorBaseTest, NoNewWobbleWhileFrozenButOneWhenTheIceEnds) {
    StepData& s = make({{"radius", 100}, {"px", 0}, {"py", 0}});
    level.lockByIce = true;
    rabbit.place(50, 0);
    // Neither a jump nor standing may start a wobble under the ice, as its tween would move a step
    // that should be still.
    s.behavior().onPlayerJumping(rabbit);
    s.behavior().onPlayerStand(rabbit);
    EXPECT_DOUBLE_EQ(s.z, 0);
    EXPECT_FALSE(base(s).hasRunningTween());
    level.lockByIce = false;
    // The lock must be off before this call, since the wobble it starts is refused under the ice.
    s.behavior().onDefreezedDuringPlayerLanding(rabbit);
    EXPECT_DOUBLE_EQ(s.z, -5);
    // A step without game body (the rabbit's cloud) is never frozen.
    StepData cloud("cloud", Json{{"radius", 100}});
    level.lockByIce = true;
    cloud.behavior().onPlayerJumping(rabbit);
    EXPECT_DOUBLE_EQ(cloud.z, -15 - 5);  // it pops up from its floating height
}

TEST_F(StepBehaviorBaseTest, DisposingEndsTheRunningTween) {
    StepData& s = make({{"radius", 100}, {"px", 0}, {"py", 0}});
    rabbit.place(50, 0);
    s.behavior().onPlayerJumping(rabbit);
    seconds(0.2);
    const double z = s.z, r = s.rotation;
    // Ends the tween where it is, without setting the step back to rest, so z and rotation keep
    // their values of this moment.
    s.behavior().dispose();
    seconds(8);
    EXPECT_DOUBLE_EQ(s.z, z);
    EXPECT_DOUBLE_EQ(s.rotation, r);
    // A step torn down while its wobble runs is never touched again.
    StepData& other = make({{"radius", 100}});
    other.behavior().onPlayerJumping(rabbit);
    // Drops the step made last, so other must not be used from here on. The clock then runs on to
    // give a tween left behind the chance to touch it.
    steps.pop_back();
    seconds(1);
}

TEST_F(StepBehaviorBaseTest, SpawnGrowsTheStepFromSmall) {
    StepData& s = make({{"radius", 80}, {"ghost", true}});
    FakeStepView& view = show(s);
    // The step becomes solid at once, at radius 30, and grows to its own 80 on the tween clock.
    // The full radius must be remembered before it is set small.
    s.spawn();
    EXPECT_FALSE(s.ghost);
    EXPECT_DOUBLE_EQ(s.radius, 30);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_GIMMICK_SPAWN"}));
    seconds(1.2);
    EXPECT_NEAR(s.radius, 80, 1e-9);
    (void)view;
}

TEST_F(StepBehaviorBaseTest, OnlyAPushingGhostPushesUpToThirtyAStep) {
    // The push volume has its own radius and height, apart from those of the step. Three things
    // must meet for a push: a ghost, this configuration and a rabbit inside the volume.
    const std::vector<Json> push = {C::config("normal", 0, {{"ghostPush", true}, {"ghostRadius", 100}, {"ghostHeight", 40}})};
    StepData& ghost = make({{"ghost", true}, {"px", 0}, {"py", 0}}, "normal", push);
    StepData& solid = make({{"px", 0}, {"py", 0}}, "normal", push);
    StepData& quiet = make({{"ghost", true}, {"px", 0}, {"py", 0}});
    // The push is the depth inside the radius of 100, at most 30, straight away from the centre.
    // In the last case y 20 is 30 on the ground and so 70 deep; the capped push of 30 becomes 30 /
    // 1.5 = 20 on screen.
    struct Case {
        Point from;
        Point to;
    } cases[] = {
        {{50, 0}, {80, 0}},          // 50 inside: 30
        {{90, 0}, {100, 0}},         // 10 inside: 10
        {{0, 0}, {-30, 0}},          // at the centre: toward -x
        {{0, 20}, {0, 40}},          // 30 on the ground along y is 20 on screen
    };
    for (const auto& c : cases) {
        rabbit.place(c.from.x, c.from.y, -10);
        EXPECT_TRUE(ghost.behavior().isTouchingGhost(rabbit));
        EXPECT_FALSE(solid.behavior().isTouchingGhost(rabbit));
        EXPECT_FALSE(quiet.behavior().isTouchingGhost(rabbit));
        solid.behavior().duringPlayerTouchGhost(rabbit);
        quiet.behavior().duringPlayerTouchGhost(rabbit);
        // Checked before the pushing ghost gets its turn, as its push would hide one from the
        // other two steps.
        EXPECT_DOUBLE_EQ(rabbit.x(), c.from.x);
        ghost.behavior().duringPlayerTouchGhost(rabbit);
        EXPECT_NEAR(rabbit.x(), c.to.x, 1e-9);
        EXPECT_NEAR(rabbit.y(), c.to.y, 1e-9);
    }
    rabbit.place(50, 0, -41);  // above the volume
    EXPECT_FALSE(ghost.behavior().isTouchingGhost(rabbit));
    // The edge is left out: at a distance of exactly 100 the depth is 0 and there would be nothing
    // to push.
    rabbit.place(100, 0, 0);  // at its edge
    EXPECT_FALSE(ghost.behavior().isTouchingGhost(rabbit));
}

TEST_F(StepBehaviorBaseTest, ALandingEffectIsConfiguredByLabel) {
    StepData& plain = make({});
    EXPECT_FALSE(plain.behavior().hasLandingEffect());
    StepData& s = make({}, "normal", {C::config("normal", 0, {{"effect_land", "LAND_SPLASH"}})});
    ASSERT_TRUE(s.behavior().hasLandingEffect());
    // The effect is added through the manager of the rabbit. The rabbit is not in a manager here,
    // so it borrows the one that the holder got when it was added.
    body.manager.addObject(std::make_unique<FakeEffect>("rabbit-holder"));
    auto& holder = dynamic_cast<FakeEffect&>(*body.manager.actors.back());
    rabbit.manager = holder.manager;
    rabbit.place(10, 20, -30);
    rabbit.setVz(-50);
    s.behavior().addLandingEffect(rabbit);
    auto effects = body.manager.live("ReelGimickEffect");
    ASSERT_EQ(effects.size(), 1u);
    auto* e = dynamic_cast<FakeEffect*>(effects[0]);
    EXPECT_EQ(e->label, "LAND_SPLASH");
    EXPECT_DOUBLE_EQ(e->scale, 3);
    EXPECT_DOUBLE_EQ(e->x(), 10);
    // The effect sits 10 further down the screen than the rabbit and, with z -40 against -30, 10
    // higher.
    EXPECT_DOUBLE_EQ(e->y(), 30);
    EXPECT_DOUBLE_EQ(e->z(), -40);
}

}  // namespace
