// Switches, lights, turntables and warps: their states and saved status, the switch effect and
// darkness light, the turn of a standing rabbit, and the warp's partner and throw.
#include <cmath>
#include <numbers>

#include "game/level/behavior/LightBehavior.h"
#include "game/level/behavior/RotatorBehavior.h"
#include "game/level/behavior/SwitchBehavior.h"
#include "game/level/behavior/WarpBehavior.h"
#include "support/level/StepPlayFixture.h"

using namespace rabbit;
using namespace testsupport;
using Json = nlohmann::json;

namespace {

using SwitchAndLightTest = StepPlayFixture;
using RotatorTest = StepPlayFixture;
using WarpTest = StepPlayFixture;

// A stand only asks for the new state, and the step's next update applies it, so sound, state,
// effect and frame are checked at separate moments. The footstep sounds come with the stand
// itself, the "on" burst with update(1), and the frame with the view update after that.
TEST_F(SwitchAndLightTest, ASwitchTurnsOnOnceWithItsSoundEffectAndFrame) {
    StepData& s = make("switch", {{"viewTypeNumber", 2}});
    EXPECT_EQ(s.currentState(), "off");  // at once, from construction
    FakeStepView& view = show(s);
    IPicture& picture = surface(view);
    EXPECT_EQ(picture.name(), "OBJ_SWITCH_STEP_02$");
    // The picture's frame follows the state when the view is updated, with 0 for off and 1 for on.
    // No level loop drives this step, so the test makes the call by hand before reading the frame.
    s.behavior().onViewUpdate(view);
    EXPECT_EQ(picture.currentFrame(), 0);

    rabbit.place(0, 0);
    s.behavior().onPlayerStand(rabbit);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_FOOTSTEPS_NORMAL", "SE_FOOTSTEPS_SWITCH"}));
    EXPECT_EQ(s.currentState(), "off");  // deferred to the step's next update
    EXPECT_TRUE(view.bursts.empty());
    s.update(1);
    EXPECT_EQ(s.currentState(), "on");
    EXPECT_EQ(view.bursts, (std::vector<std::string>{"on"}));
    s.behavior().onViewUpdate(view);
    EXPECT_EQ(picture.currentFrame(), 1);

    // Standing again: the base's sound and wobble, but no switch sound and no effect.
    media->sounds.clear();
    // Eight seconds on the manual clock give the first stand's wobble time to run out, so the -5
    // read from z below belongs to the second stand.
    seconds(8);
    s.behavior().onPlayerStand(rabbit);
    s.update(2);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_FOOTSTEPS_NORMAL"}));
    EXPECT_DOUBLE_EQ(s.z, -5);
    EXPECT_EQ(view.bursts.size(), 1u);
    EXPECT_EQ(s.behavior().getDataOnSave(), (Json{{"SAVE_state", "on"}}));
    // Both stands recorded a respawn point. The repeat drops the switch sound and the burst, not
    // the rest of a normal stand.
    EXPECT_EQ(rabbit.respawnPoints.size(), 2u);
}

// The ice lock is set on the level before the stand. It holds back the wobble but not the
// requested state, which still arrives with update(1).
TEST_F(SwitchAndLightTest, AFrozenSwitchStillTurnsOnWithoutWobbling) {
    StepData& s = make("switch");
    level.lockByIce = true;
    rabbit.place(30, 0);
    s.behavior().onPlayerStand(rabbit);
    s.update(1);
    EXPECT_EQ(s.currentState(), "on");
    // An unlocked step has z at -5 at this point after a stand, as in the test above.
    EXPECT_DOUBLE_EQ(s.z, 0);
}

// make() has already run update(0), so both steps are "off" when the saved state is loaded over
// it. The state goes in before the views are made, and the view must then show "on" without the
// burst that a live change gives.
TEST_F(SwitchAndLightTest, RestoredStatesShowWithoutEffectAndALitLightGetsItsLightWithItsView) {
    StepData& sw = make("switch");
    StepData& light = make("light", {{"radius", 112.5}});
    sw.behavior().setDataOnLoad({{"SAVE_state", "on"}});
    light.behavior().setDataOnLoad({{"SAVE_state", "on"}});
    FakeStepView& swView = show(sw);
    FakeStepView& lightView = show(light);
    sw.behavior().onViewUpdate(swView);
    light.behavior().onViewUpdate(lightView);
    EXPECT_EQ(surface(swView).currentFrame(), 1);
    EXPECT_EQ(surface(lightView).currentFrame(), 1);
    EXPECT_TRUE(swView.bursts.empty());
    EXPECT_TRUE(lightView.bursts.empty());
    ASSERT_EQ(body.spotlights.size(), 1u);
    EXPECT_EQ(body.spotlights[0].target, &lightView);
    // The light's scale is the radius over 225, the radius make() fills in by default: 112.5 / 225
    // = 0.5. The light of default size in the next test gets 1.
    EXPECT_DOUBLE_EQ(body.spotlights[0].scaleX, 0.5);
    EXPECT_DOUBLE_EQ(body.spotlights[0].scaleY, 0.5);
    EXPECT_DOUBLE_EQ(body.spotlights[0].fadeIn, 0.5);
    // A saved state the step does not have is refused.
    StepData& odd = make("switch");
    odd.behavior().setDataOnLoad({{"SAVE_state", "blinking"}});
    EXPECT_EQ(odd.currentState(), "off");
}

TEST_F(SwitchAndLightTest, ALightIsOffAfterItsFirstUpdateAndLightsUpWhenStoodOn) {
    // Built directly and not through make(), which would run the first update itself and hide the
    // moment when a light has no state at all.
    StepData bare("light", Json{{"radius", 225}});
    EXPECT_EQ(bare.currentState(), std::nullopt);
    bare.update(0);
    EXPECT_EQ(bare.currentState(), "off");
    // A state restored before the first update replaces the requested "off".
    StepData resumed("light", Json{{"radius", 225}});
    resumed.behavior().setDataOnLoad({{"SAVE_state", "on"}});
    resumed.update(0);
    EXPECT_EQ(resumed.currentState(), "on");

    StepData& light = make("light");
    FakeStepView& view = show(light);
    EXPECT_EQ(surface(view).name(), "OBJ_LIGHT_01$");
    EXPECT_TRUE(body.spotlights.empty());
    rabbit.place(0, 0);
    light.behavior().onPlayerStand(rabbit);
    light.update(1);
    EXPECT_EQ(view.bursts, (std::vector<std::string>{"on"}));
    ASSERT_EQ(body.spotlights.size(), 1u);
    EXPECT_DOUBLE_EQ(body.spotlights[0].scaleX, 1);
    // Again: already on, nothing new.
    light.behavior().onPlayerStand(rabbit);
    light.update(2);
    EXPECT_EQ(body.spotlights.size(), 1u);
    EXPECT_EQ(light.behavior().getDataOnSave(), (Json{{"SAVE_state", "on"}}));

    // Its view rectangle is the area doubled about its centre, without height margins.
    Rect r = light.behavior().calcViewRectFromArea(Rect{100, 200, 40, 20});
    // The area's centre is (120, 210). Doubling 40 by 20 gives 80 by 40, so the left edge is 120 -
    // 40 = 80 and the top is 210 - 20 = 190.
    EXPECT_DOUBLE_EQ(r.x, 80);
    EXPECT_DOUBLE_EQ(r.y, 190);
    EXPECT_DOUBLE_EQ(r.width, 80);
    EXPECT_DOUBLE_EQ(r.height, 40);
}

// Dizziness depends on the size of the speed and not its sign, so -2 counts, and the threshold
// lies above 0.96 and no higher than 0.97. Numeric text is read as a number, while other text and
// arrays fall back to 0 without an error.
TEST_F(RotatorTest, SpeedFromTheRecordAndTheDizzyThreshold) {
    struct Case {
        Json value;
        double speed;
        bool dizzy;
    } cases[] = {
        {nullptr, 0, false}, {0.96, 0.96, false}, {0.97, 0.97, true}, {-2, -2, true},
        {"1.5", 1.5, true},  {"fast", 0, false},  {Json::array({1}), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        Json record = Json::object();
        // A null case stands for a record without the key, which must also give speed 0.
        if (!c.value.is_null()) record["rotatorSpeed"] = c.value;
        StepData& s = make("rotator", record);
        auto& r = dynamic_cast<RotatorBehavior&>(s.behavior());
        EXPECT_DOUBLE_EQ(r.speed(), c.speed);
        EXPECT_EQ(r.dizzily(), c.dizzy);
        // The params hold the parsed number and not the record's raw value: get<double>() would
        // throw if the text "1.5" had been passed through.
        EXPECT_DOUBLE_EQ(r.getParams()["rotatorSpeed"].get<double>(), c.speed);
    }
}

// A step turns the table by speed * pi / 128, so 64 gives pi / 2. The rabbit starts 60 to the
// right of the centre (100, 200) and ends 60 / 1.5 = 40 below it, at (100, 240).
TEST_F(RotatorTest, ItCarriesAndTurnsAStandingRabbitAndSoundsEverySixtySteps) {
    StepData& s = make("rotator", {{"rotatorSpeed", 64}, {"px", 100}, {"py", 200}});
    // A quarter turn per fixed step: from +x of the centre toward +y (y shrunk by 1.5).
    rabbit.place(160, 200);
    // The state is set by hand because the table turns the rabbit only while it stands, as the
    // Grapple case at the end shows.
    rabbit.state_ = PlayerState::Stand;
    s.behavior().onPlayerStand(rabbit);
    s.behavior().onLandedPlayerUpdate(rabbit);
    EXPECT_NEAR(rabbit.x(), 100, 1e-9);
    EXPECT_NEAR(rabbit.y(), 200 + 60 / 1.5, 1e-9);
    EXPECT_EQ(rabbit.turns, (std::vector<double>{90}));
    for (int i = 0; i < 60; ++i) s.behavior().onLandedPlayerUpdate(rabbit);
    // One sound with the landing, the next 60 steps later.
    int rotates = 0;
    for (const auto& snd : media->sounds) rotates += snd == "SE_GIMMICK_ROTATE";
    EXPECT_EQ(rotates, 2);
    EXPECT_EQ(media->sounds.front(), "SE_FOOTSTEPS_ROTATOR_1");
    // Four quarter turns bring it back: 61 steps is a quarter past 15 full turns.
    EXPECT_NEAR(rabbit.x(), 100, 1e-6);
    EXPECT_NEAR(rabbit.y(), 240, 1e-6);
    // Not standing (aiming): carried but not turned.
    rabbit.state_ = PlayerState::Grapple;
    s.behavior().onLandedPlayerUpdate(rabbit);
    // The first call and the 60 in the loop make 61 turns, and the step taken while aiming adds
    // none.
    EXPECT_EQ(rabbit.turns.size(), 61u);
}

TEST_F(RotatorTest, StillTablesAndFrozenTables) {
    StepData& still = make("rotator", {{"px", 0}, {"py", 0}});
    rabbit.place(50, 10);
    rabbit.state_ = PlayerState::Stand;
    still.behavior().onPlayerStand(rabbit);
    still.behavior().onLandedPlayerUpdate(rabbit);
    EXPECT_NEAR(rabbit.x(), 50, 1e-9);
    EXPECT_NEAR(rabbit.y(), 10, 1e-9);
    for (const auto& snd : media->sounds) EXPECT_NE(snd, "SE_GIMMICK_ROTATE");

    // This table shares its centre with the still one, and the rabbit is still at (50, 10), so any
    // carrying would show in its position.
    StepData& fast = make("rotator", {{"rotatorSpeed", 8}, {"px", 0}, {"py", 0}, {"viewTypeNumber", 3}});
    FakeStepView& view = show(fast);
    IPicture& container = surface(view);
    ASSERT_EQ(view.graphic().childAt(0).name(), "");
    auto& containerGraphic = dynamic_cast<IActorGraphic&>(container);
    IPicture& clip = containerGraphic.childAt(0);
    EXPECT_EQ(clip.name(), "OBJ_ROTATOR_03$");
    EXPECT_DOUBLE_EQ(container.scaleX(), 1);
    // The squash sits on the container and the rotation on the clip inside it, so the picture
    // turns as a flattened disc. The factor matches the 1.5 by which a carried rabbit's path is
    // shrunk in y.
    EXPECT_DOUBLE_EQ(container.scaleY(), 1 / 1.5);
    EXPECT_DOUBLE_EQ(container.y(), -10);
    fast.behavior().onViewUpdate(view);
    // One view update turns the clip by one step, 8 * pi / 128 = pi / 16, or 11.25 degrees.
    EXPECT_DOUBLE_EQ(clip.rotation(), 8 * std::numbers::pi / 128);

    media->sounds.clear();
    fast.behavior().onPlayerStand(rabbit);
    EXPECT_EQ(media->sounds.front(), "SE_FOOTSTEPS_ROTATOR_3");
    // The still table above used the same rabbit, so the count is compared with its value here and
    // not with zero.
    const auto turnsBefore = rabbit.turns.size();
    // Locked after the stand and one view update, the table must freeze where it is: the rabbit is
    // not carried, the step counter stays at 0 and the clip keeps its pi / 16.
    level.lockByIce = true;
    auto& r = dynamic_cast<RotatorBehavior&>(fast.behavior());
    fast.behavior().onLandedPlayerUpdate(rabbit);
    fast.behavior().onViewUpdate(view);
    EXPECT_NEAR(rabbit.x(), 50, 1e-9);
    EXPECT_EQ(r.standingSteps(), 0);
    EXPECT_DOUBLE_EQ(clip.rotation(), 8 * std::numbers::pi / 128);
    EXPECT_EQ(rabbit.turns.size(), turnsBefore);
}

// A warp finds its partner among the steps of its level. Steps from make() are held by the fixture
// and not by the level, so these tests generate a whole level from a text map.
class WarpLevelTest : public StepPlayFixture {
protected:
    // The map lists steps separated by semicolons, each as type@x,y with optional fields such as
    // id and radius.
    void build(const std::string& description) {
        level.generateSequence(LevelMapBuilder(description).build(), 60);
    }
    // Returns the nth step of the type, counted from 0 in the level's order. The && lets nth drop
    // only on a step of the right type: with nth = 1 the first match leaves it at 0 and the second
    // is returned. Running out of matches throws, so a wrong map ends the test with an error.
    StepData& ofType(const std::string& type, int nth = 0) {
        for (StepData* s : level.getAllSteps())
            if (s->type() == type && nth-- == 0) return *s;
        throw std::logic_error("no such step");
    }
    // Casting to a reference throws std::bad_cast when the step is not a warp, so no null needs
    // checking.
    WarpBehavior& warp(StepData& s) { return dynamic_cast<WarpBehavior&>(s.behavior()); }
};

TEST_F(WarpLevelTest, APartnerIsTheFirstStepOfTheIdThatIsNoWarp) {
    build("begin@0,0; warp@0,-300 id=3; warp@0,-500 id=3; trampoline@0,-700 id=3; normal@0,-900 id=3;"
          "warp@0,-1100; warp@0,-1300 id=9; goal@0,-2000");
    StepData& tramp = ofType("trampoline");
    EXPECT_EQ(warp(ofType("warp", 0)).partner(), &tramp);
    // The first warp has the same id and comes earlier, yet it is passed over. The trampoline wins
    // over the normal step because it comes first.
    EXPECT_EQ(warp(ofType("warp", 1)).partner(), &tramp);
    // Without an id it sends the rabbit to the start step, whose id is 0 too.
    EXPECT_EQ(warp(ofType("warp", 2)).partner(), &ofType("begin"));
    // No other step carries id 9, so the search ends without a partner.
    EXPECT_EQ(warp(ofType("warp", 3)).partner(), nullptr);
}

TEST_F(WarpLevelTest, ALandingIsAThrowToThePartnerWithTheSpring) {
    build("begin@0,0; warp@0,-300 id=3 radius=112.5; normal@0,-900 id=3; goal@0,-2000");
    level.update();
    StepData& w = ofType("warp");
    // Stops the test here if the level update gave the warp no view, since the next line
    // dereferences it.
    ASSERT_NE(w.view(), nullptr);
    auto& view = *dynamic_cast<FakeStepView*>(w.view());
    IPicture& picture = surface(view);
    EXPECT_EQ(picture.name(), "OBJ_WARP_01$");
    EXPECT_EQ(view.graphic().numChildren(), 1u);

    FakePlayer falling(&body);
    falling.place(w.x, w.y, w.top());
    // Positive vz means falling and negative means rising. The -3 at the end of the test is the
    // rising case.
    falling.vz_ = 4;
    // Hitting its side while falling throws like a landing.
    w.behavior().onPlayerCollision(falling);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_FOOTSTEPS_BOUNCE", "SE_PLAYER_JUMP"}));
    EXPECT_EQ(falling.effects, (std::vector<std::string>{"jumpSmoke", "shockWave 1.000000"}));
    ASSERT_EQ(body.factory.splashes.size(), 1u);
    EXPECT_EQ(body.factory.splashes[0].count, 10);
    EXPECT_DOUBLE_EQ(body.factory.splashes[0].minSpeed, 2);
    EXPECT_DOUBLE_EQ(body.factory.splashes[0].maxRise, 5);
    EXPECT_EQ(falling.playerStates, (std::vector<std::string>{"warp"}));
    EXPECT_TRUE(falling.landedOn.empty());  // never the rabbit's step
    EXPECT_TRUE(falling.respawnPoints.empty());
    EXPECT_EQ(body.warpCuts, (std::vector<StepData*>{&ofType("normal")}));
    EXPECT_DOUBLE_EQ(warp(w).spring(), -0.14);
    w.behavior().onViewUpdate(view);
    // The spring is added to 1 and multiplied by the radius scale: 112.5 / 225 = 0.5, times 1 -
    // 0.14 = 0.86, gives 0.43. After 1.7 s the spring has settled and the plain 0.5 is left.
    EXPECT_DOUBLE_EQ(picture.scaleX(), 0.5 * 0.86);
    seconds(1.7);
    w.behavior().onViewUpdate(view);
    EXPECT_NEAR(picture.scaleX(), 0.5, 1e-9);
    // Rising into it does nothing.
    falling.vz_ = -3;
    w.behavior().onPlayerCollision(falling);
    EXPECT_EQ(body.warpCuts.size(), 1u);
}

// Id 5 belongs to no other step, so landing and stand take the ordinary path with its sound and
// wobble. The step still refuses to be a respawn point, and it saves an empty object where a
// switch would save its state.
TEST_F(WarpLevelTest, WithoutPartnerItIsAPlainStepThatGivesNoRespawnPoint) {
    build("begin@0,0; warp@0,-300 id=5; goal@0,-2000");
    StepData& w = ofType("warp");
    FakePlayer r(&body);
    r.place(w.x, w.y, w.top());
    w.behavior().onPlayerLanding(r);
    EXPECT_EQ(r.landedOn, (std::vector<StepData*>{&w}));
    EXPECT_EQ(r.playerStates, (std::vector<std::string>{"landing"}));
    w.behavior().onPlayerStand(r);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_FOOTSTEPS_NORMAL"}));
    EXPECT_DOUBLE_EQ(w.z, -5);
    EXPECT_FALSE(w.isRespawnable());
    EXPECT_TRUE(body.warpCuts.empty());
    EXPECT_EQ(w.behavior().getDataOnSave(), Json::object());
}

}  // namespace
