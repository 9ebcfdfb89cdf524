// Ice steps (slide, no hover, respawn where the rabbit leaves), trampolines (bounce, nudge,
// spring) and updraft fans (lift, fan speed, wind sound, bounce, frozen fan).
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "game/level/behavior/IceBehavior.h"
#include "game/level/behavior/TrampolineBehavior.h"
#include "game/level/behavior/UpdraftBehavior.h"
#include "support/level/StepPlayFixture.h"

using namespace rabbit;
using namespace testsupport;

namespace {

// Checks how ice, trampolines and updraft fans move the rabbit and how their pictures follow. The
// callbacks are called by hand in the order of a play: landing, then updates on or above the step,
// then leaving. Ice keeps its slide between these calls, trampolines and fans keep springScale,
// and a fan also keeps its speed and sound counter. springScale runs on the clock that seconds()
// moves, the fan's speed and counter change in update and duringPlayerAbove, and the pictures take
// the results at onViewUpdate.
class SlideAndBounceBehaviorTest : public StepPlayFixture {};

TEST_F(SlideAndBounceBehaviorTest, IceLandsWithoutHoverAndSlidesOnHalfTheLandingSpeed) {
    StepData& s = make("ice", {{"radius", 100}, {"px", 0}, {"py", 0}});
    EXPECT_TRUE(s.isRespawnable());
    // The disc reaches 100 / 1.5, about 66.7, down the screen, and the rabbit's centre is 20 past
    // that. Ice must still accept this as a landing.
    rabbit.place(0, 100 / 1.5 + 20);  // only the rabbit's cylinder is over the disc
    rabbit.setVx(8);
    rabbit.setVy(-6);
    s.behavior().onPlayerLanding(rabbit);
    EXPECT_EQ(rabbit.playerStates, (std::vector<std::string>{"landing"}));
    EXPECT_EQ(rabbit.landedOn, (std::vector<StepData*>{&s}));
    rabbit.state_ = PlayerState::Stand;
    // Moving the rabbit after the landing shows that the slide was stored as a speed, (8, -6)
    // halved to (4, -3), and does not depend on where it landed.
    rabbit.place(10, 20);
    s.behavior().onLandedPlayerUpdate(rabbit);
    // The update moves the rabbit by the full slide first, 10 + 4 and 20 - 3, and then divides the
    // slide by 1.02. The velocity left on the rabbit is therefore already the next update's move.
    EXPECT_DOUBLE_EQ(rabbit.x(), 14);
    EXPECT_DOUBLE_EQ(rabbit.y(), 17);
    EXPECT_DOUBLE_EQ(rabbit.vx(), 4 / 1.02);
    EXPECT_DOUBLE_EQ(rabbit.vy(), -3 / 1.02);
    s.behavior().onLandedPlayerUpdate(rabbit);
    EXPECT_DOUBLE_EQ(rabbit.x(), 14 + 4 / 1.02);
    EXPECT_DOUBLE_EQ(rabbit.vx(), 4 / 1.02 / 1.02);
    // Sliding off: a quarter of the slide for the fall.
    s.behavior().onPlayerSlippingOut(rabbit);
    // After two updates the slide is 4 / 1.0404, about 3.84, so the fall starts with about 0.96.
    EXPECT_DOUBLE_EQ(rabbit.vx(), 4 / 1.02 / 1.02 / 4);
    EXPECT_DOUBLE_EQ(rabbit.vy(), -3 / 1.02 / 1.02 / 4);
    EXPECT_EQ(rabbit.fallStarts, 1);
    // Leaving makes the ice the respawn point where the rabbit is, and ends the slide.
    s.behavior().onPlayerAway(rabbit);
    EXPECT_EQ(rabbit.respawnPoints, (std::vector<StepData*>{&s}));
    EXPECT_DOUBLE_EQ(as<IceBehavior>(s).slide().slipX, 0);
    // The velocity is cleared by hand so that any slide left over would show up in the next
    // update.
    rabbit.setVx(0);
    rabbit.setVy(0);
    s.behavior().onLandedPlayerUpdate(rabbit);
    EXPECT_DOUBLE_EQ(rabbit.vx(), 0);
}

TEST_F(SlideAndBounceBehaviorTest, IceStandingGivesItsItemAndSoundsOfIce) {
    StepData& s = make("ice", {{"item", "skate"}, {"viewTypeNumber", 2}, {"radius", 450}});
    FakeStepView& view = show(s);
    ASSERT_GE(view.graphic_.numChildren(), 1u);
    EXPECT_EQ(view.graphic_.childAt(0).name(), "OBJ_ICESTEP_02$");
    EXPECT_DOUBLE_EQ(view.graphic_.childAt(0).scaleX(), 2);
    rabbit.place(0, 0);
    rabbit.state_ = PlayerState::Stand;
    s.behavior().onLandedPlayerUpdate(rabbit);
    // Checked before onPlayerStand is called, so it is the landed update of a standing rabbit that
    // gives the item, not the stand callback.
    EXPECT_EQ(body.itemCuts, (std::vector<StepData*>{&s}));
    s.behavior().onPlayerStand(rabbit);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_FOOTSTEPS_ICE"}));
}

TEST_F(SlideAndBounceBehaviorTest, ATrampolineBouncesWithANudgeOnlyForAStillRabbit) {
    // The nudge is a unit vector from the centre, added to the velocity. At (30, 40) the distance
    // is 50, giving (0.6, 0.8); with y stretched by 1.5 it would be about (0.45, 0.89). The centre
    // itself has no direction, so (0, -1) stands in for it.
    struct Case {
        Point at;
        double vx, vy;
        double wantVx, wantVy;
    } cases[] = {
        {{0, 0}, 0, 0, 0, -1},           // exactly at the centre: toward the goal
        {{30, 40}, 0, 0, 0.6, 0.8},      // pointing from the centre, screen units
        {{30, 40}, 0.3, 0, 0.9, 0.8},    // slower than 1: nudged on top of its speed
        {{30, 40}, 1, 0, 1, 0},          // a ground speed of 1: no nudge
        {{0, 0}, -3, 4, -3, 4},
    };
    for (const auto& c : cases) {
        StepData& s = make("trampoline", {{"px", 0}, {"py", 0}});
        EXPECT_FALSE(s.isRespawnable());
        // The player, the media and the factory are shared by the cases, so their records are
        // cleared by hand; the exact lists compared below depend on it.
        rabbit = FakePlayer(&body);
        rabbit.place(c.at.x, c.at.y);
        rabbit.setVx(c.vx);
        rabbit.setVy(c.vy);
        rabbit.setVz(7);
        media->sounds.clear();
        body.factory.splashes.clear();
        s.behavior().onPlayerLanding(rabbit);
        EXPECT_NEAR(rabbit.vx(), c.wantVx, 1e-12);
        EXPECT_NEAR(rabbit.vy(), c.wantVy, 1e-12);
        // The upward speed is fixed: the incoming 7 leaves no trace in it.
        EXPECT_DOUBLE_EQ(rabbit.vz(), -19.2);
        EXPECT_EQ(rabbit.playerStates, (std::vector<std::string>{"jump"}));
        // Never stands: no landOn, no respawn point, no wobble, the game body stays in its jump.
        EXPECT_TRUE(rabbit.landedOn.empty());
        EXPECT_TRUE(rabbit.respawnPoints.empty());
        EXPECT_TRUE(body.stateChanges.empty());
        EXPECT_DOUBLE_EQ(s.z, 0);
        EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_FOOTSTEPS_BOUNCE", "SE_PLAYER_JUMP"}));
        // std::to_string writes 1.0 as 1.000000, which is the form the recorded effect has to
        // match.
        EXPECT_EQ(rabbit.effects, (std::vector<std::string>{"jumpSmoke", "shockWave " + std::to_string(1.0)}));
        ASSERT_EQ(body.factory.splashes.size(), 1u);
        const auto& sp = body.factory.splashes[0];
        EXPECT_EQ(sp.actor, &rabbit);
        EXPECT_EQ(sp.count, 10);
        EXPECT_EQ((std::vector<double>{sp.minSpeed, sp.maxSpeed, sp.minRise, sp.maxRise}),
                  (std::vector<double>{2, 6, 3, 5}));
    }
}

TEST_F(SlideAndBounceBehaviorTest, TheSpringSquashesThePictureAndSettlesAndASecondBounceRestartsIt) {
    StepData& s = make("trampoline", {{"radius", 112.5}, {"viewTypeNumber", 4}});
    FakeStepView& view = show(s);
    auto& t = as<TrampolineBehavior>(s);
    IPicture& pic = view.graphic_.childAt(0);
    EXPECT_EQ(pic.name(), "OBJ_TRAMPOLINE_04$");
    s.behavior().onPlayerLanding(rabbit);
    // The squash is there at once, before the clock moves. The first view update shows it: 112.5 /
    // 225 = 0.5, times 1 - 0.14, makes 0.43.
    EXPECT_DOUBLE_EQ(t.springScale, -0.14);
    s.behavior().onViewUpdate(view);
    EXPECT_DOUBLE_EQ(pic.scaleX(), 0.5 * 0.86);
    EXPECT_DOUBLE_EQ(pic.scaleY(), 0.5 * 0.86);
    seconds(0.8);
    s.behavior().onPlayerLanding(rabbit);  // the first spring lands at rest, the second starts
    EXPECT_DOUBLE_EQ(t.springScale, -0.14);
    // 1.7 seconds from the second landing are enough for the spring to come to rest. The picture
    // takes the new value at onViewUpdate, so that call must come before its scale is read.
    seconds(1.7);
    EXPECT_NEAR(t.springScale, 0, 1e-9);
    s.behavior().onViewUpdate(view);
    EXPECT_NEAR(pic.scaleX(), 0.5, 1e-9);
    // A disposed behaviour's spring no longer runs.
    s.behavior().onPlayerLanding(rabbit);
    s.behavior().dispose();
    seconds(2);
    // dispose stops the spring where it is, without finishing or resetting it. A tween still
    // running would go on writing into a behaviour that has been given up.
    EXPECT_DOUBLE_EQ(t.springScale, -0.14);
}

TEST_F(SlideAndBounceBehaviorTest, TheUpdraftLiftsBelowItsAirHeightAndNudgesOutward) {
    StepData& s = make("updraft", {{"px", 0}, {"py", 0}});
    EXPECT_FALSE(s.isRespawnable());
    // The factor 0.3 keeps a fan's waves small: 225 * 1.5 * 0.3 = 101.25 here and 225 * 1.95 * 0.3
    // = 131.625 for the wobble.
    EXPECT_DOUBLE_EQ(s.behavior().waveRadius(), 225 * 1.5 * 0.3);
    EXPECT_DOUBLE_EQ(s.behavior().wobbleWaveRadius(), 225 * 1.95 * 0.3);
    // z is negative upward, so -399 is one unit inside the limit and -400 is already outside. The
    // lift takes 1.3 off vz in a call, so this falling rabbit is slowed from 2 to 0.7 and not yet
    // raised.
    rabbit.place(0, 0, -399);
    rabbit.setVz(2);
    s.behavior().duringPlayerAbove(rabbit);
    EXPECT_DOUBLE_EQ(rabbit.vz(), 2 - 1.3);
    EXPECT_EQ(rabbit.floatTapCount, 10);
    EXPECT_DOUBLE_EQ(rabbit.vy(), -1);  // at the centre: the nudge toward the goal
    // 400 above or higher: no lift, but the fan still spins up.
    rabbit = FakePlayer(&body);
    rabbit.place(0, 0, -400);
    // Taken as a starting value because the call above has already spun up this same fan.
    const double speed = as<UpdraftBehavior>(s).rotationSpeed;
    s.behavior().duringPlayerAbove(rabbit);
    EXPECT_DOUBLE_EQ(rabbit.vz(), 0);
    EXPECT_EQ(rabbit.floatTapCount, 0);
    EXPECT_DOUBLE_EQ(as<UpdraftBehavior>(s).rotationSpeed, speed + 0.8);
}

TEST_F(SlideAndBounceBehaviorTest, TheFanSpinsUpOverTheRabbitSlowsDownAndSoundsEvery180Steps) {
    StepData& s = make("updraft");
    auto& u = as<UpdraftBehavior>(s);
    // At 1000 up the rabbit is far above the lift, which leaves just the fan's speed and its sound
    // at work.
    rabbit.place(0, 0, -1000);
    std::vector<int> soundSteps;
    for (int i = 1; i <= 400; ++i) {
        s.update(0);  // the level updates before the rabbit moves
        const std::size_t before = media->sounds.size();
        s.behavior().duringPlayerAbove(rabbit);
        if (media->sounds.size() > before) soundSteps.push_back(i);
        if (i == 5) {
            // An update takes 0.2 off and a call with the rabbit above adds 0.8. The first update
            // is held at the floor of 0.1, which gives 0.9; the next four steps gain 0.6 each and
            // reach 3.3.
            EXPECT_NEAR(u.rotationSpeed, 0.9 + 4 * 0.6, 1e-9);
        }
    }
    EXPECT_EQ(soundSteps, (std::vector<int>{11, 191, 371}));
    EXPECT_EQ(media->sounds[0], "SE_GIMMICK_PROPELLER");
    // The speed is capped here: a further step would go to 9.8 and then 10.6, and is held at 10.
    EXPECT_DOUBLE_EQ(u.rotationSpeed, 10);
    // With nobody above, 49 updates leave 10 - 9.8 = 0.2. The 50th would give 0 and is held at
    // 0.1, so an idle fan keeps turning slowly.
    for (int i = 0; i < 49; ++i) s.update(0);
    EXPECT_NEAR(u.rotationSpeed, 10 - 49 * 0.2, 1e-9);
    s.update(0);
    EXPECT_DOUBLE_EQ(u.rotationSpeed, 0.1);
    // 170 is ten short of the 180-step sound period, which matches the ten silent steps before the
    // first sound at step 11.
    EXPECT_EQ(u.aboveCount, 170);
}

TEST_F(SlideAndBounceBehaviorTest, AnUpdraftBounceReversesAFallSilently) {
    StepData& s = make("updraft", {{"px", 0}, {"py", 0}});
    rabbit.place(5, 0);
    rabbit.setVz(12);
    s.behavior().onPlayerLanding(rabbit);
    // A fan gives back the speed it receives, 12 down becoming 12 up, unlike the trampoline's
    // fixed 19.2. A rising rabbit must be left out of this, or its -3 would be turned into a fall.
    EXPECT_DOUBLE_EQ(rabbit.vz(), -12);
    EXPECT_DOUBLE_EQ(rabbit.vx(), 0);  // no nudge in a fan's bounce
    EXPECT_EQ(rabbit.playerStates, (std::vector<std::string>{"jump"}));
    EXPECT_TRUE(media->sounds.empty());
    EXPECT_EQ(body.factory.splashes.size(), 1u);
    EXPECT_DOUBLE_EQ(as<UpdraftBehavior>(s).springScale, -0.14);
    rabbit.setVz(-3);  // rising: kept
    s.behavior().onPlayerLanding(rabbit);
    EXPECT_DOUBLE_EQ(rabbit.vz(), -3);
}

TEST_F(SlideAndBounceBehaviorTest, TheFanPictureTurnsFlattenedAndStandsStillWhileFrozen) {
    StepData& s = make("updraft", {{"radius", 450}, {"viewTypeNumber", 2}},
                       {LevelMapBuilder::config("updraft", 0, {{"reflex_name", "OBJ_IGNORED"}})});
    FakeStepView& view = show(s);
    ASSERT_EQ(view.graphic_.numChildren(), 1u);
    // The box carries the size and the flattening by 1.5, and the fan inside it carries the
    // rotation. With both on one picture the flattened outline could turn along with the blades.
    auto& box = dynamic_cast<FakePicture&>(view.graphic_.childAt(0));
    ASSERT_EQ(box.numChildren(), 1u);
    IPicture& fan = box.childAt(0);
    EXPECT_EQ(fan.name(), "OBJ_UPDRAFT_FAN_02$");
    EXPECT_DOUBLE_EQ(box.scaleX(), 2);
    EXPECT_DOUBLE_EQ(box.scaleY(), 2 / 1.5);
    EXPECT_DOUBLE_EQ(box.y(), -10);
    // Its own small shadow, whatever the configuration.
    auto& reflex = dynamic_cast<FakeStepReflex&>(*view.reflex());
    EXPECT_EQ(reflex.graphic_.childAt(0).name(), "OBJ_SHADOW_STEP_01$");
    EXPECT_EQ(reflex.graphic_.childAt(0).currentFrame(), 0);
    // The shadow is the picture's scale, 450 / 225 = 2, times 0.3.
    EXPECT_DOUBLE_EQ(reflex.graphic_.scaleX(), 2 * 0.3);
    EXPECT_EQ(reflex.graphic_.childAt(0).color(), TimeZone::EVENING.shadowColor());

    s.behavior().onViewUpdate(view);
    // The speed counts 256ths of a full turn, one of them being pi / 128, so the slowest fan turns
    // by a tenth of one per view update.
    EXPECT_DOUBLE_EQ(fan.rotation(), 0.1 * std::numbers::pi / 128);
    // Landing before the freeze sets the spring to -0.14, so the box scale of 2 below means the
    // spring is held back, not missing.
    s.behavior().onPlayerLanding(rabbit);
    level.lockByIce = true;
    const double turned = fan.rotation();
    // At z -10 the rabbit is well inside the lift, so the unchanged vz and fan speed below are due
    // to the ice.
    rabbit.place(0, 0, -10);
    s.update(0);
    s.behavior().duringPlayerAbove(rabbit);
    s.behavior().onViewUpdate(view);
    EXPECT_DOUBLE_EQ(fan.rotation(), turned);
    EXPECT_DOUBLE_EQ(box.scaleX(), 2);  // the spring does not show while frozen
    EXPECT_DOUBLE_EQ(rabbit.vz(), 0);
    EXPECT_DOUBLE_EQ(as<UpdraftBehavior>(s).rotationSpeed, 0.1);
    level.lockByIce = false;
    // The first view update after the ice applies the spring's current value again; at -0.14 the
    // box scale is 2 * 0.86 = 1.72.
    s.behavior().onViewUpdate(view);
    EXPECT_DOUBLE_EQ(box.scaleX(), 2 * (1 + as<UpdraftBehavior>(s).springScale));
}

}  // namespace
