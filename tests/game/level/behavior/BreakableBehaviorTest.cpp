// Breakable and breakable-ice steps: the crash gauge, breaking and coming back, the cracking
// pictures, the sounds (frozen or not), the slide on breakable ice, a saved state.
#include <gtest/gtest.h>

#include "data/GameProgressSaveData.h"
#include "game/level/behavior/BreakableBehavior.h"
#include "game/level/behavior/BreakableIceBehavior.h"
#include "support/level/StepPlayFixture.h"

using namespace rabbit;
using namespace testsupport;

namespace {

class BreakableBehaviorTest : public StepPlayFixture {};

// The gauge starts at 1 and loses 0.008 per step, so 124 steps leave 0.008 and the 125th empties
// it. Both types must keep exactly the same timing.
TEST_F(BreakableBehaviorTest, StoodOnOnceItBreaksAfter125StepsStaysAwayFor200AndComesBackWhole) {
    for (const char* type : {"breakable", "breakableIce"}) {
        SCOPED_TRACE(type);
        StepData& s = make(type, {{"px", 0}, {"py", 0}});
        FakeStepView& view = show(s);
        auto& b = as<BreakableBehavior>(s);
        EXPECT_EQ(s.currentState(), "normal");
        EXPECT_FALSE(s.isRespawnable());
        rabbit.place(0, 0);
        s.behavior().onPlayerStand(rabbit);
        // The press takes effect at once, without waiting for an update.
        EXPECT_EQ(s.currentState(), "pressed");
        s.behavior().onPlayerAway(rabbit);  // left at once: the gauge runs down all the same
        s.behavior().onPlayerStand(rabbit);  // a second landing does not refill it
        run(s, 124);
        EXPECT_FALSE(s.ghost);
        EXPECT_NEAR(b.crashGauge, 0.008, 1e-9);
        EXPECT_TRUE(view.bursts.empty());
        run(s);
        // Broken in the 125th step, and the view crashed in that same step.
        EXPECT_TRUE(s.ghost);
        EXPECT_FALSE(s.behavior().isLandable());
        EXPECT_EQ(s.currentState(), "broken");
        EXPECT_EQ(view.bursts, (std::vector<std::string>{"crash"}));
        // The countdown is set to 200 in the breaking step itself and first drops in the next one,
        // so the step is still away after 199 more and returns with the 200th.
        EXPECT_EQ(b.rebuildInterval, 200);
        run(s, 199);
        EXPECT_TRUE(s.ghost);
        run(s);
        EXPECT_FALSE(s.ghost);
        EXPECT_EQ(s.currentState(), "normal");
        EXPECT_DOUBLE_EQ(b.crashGauge, 1);
        // -1 means that no countdown is running.
        EXPECT_EQ(b.rebuildInterval, -1);
        EXPECT_EQ(view.stateChanges, (std::vector<std::string>{"pressed", "broken", "normal"}));
    }
    // The counts cover both rounds of the loop: each type plays its own breaking sound, once.
    EXPECT_EQ(count("SE_GIMMICK_BREAK_DOWN"), 1u);
    EXPECT_EQ(count("SE_GIMMICK_ICE_BREAK_DOWN"), 1u);
}

TEST_F(BreakableBehaviorTest, TheCracksFollowTheGaugeAndTheGlowComesAtTheEnd) {
    StepData& s = make("breakable", {{"radius", 112.5}, {"viewTypeNumber", 2}});
    FakeStepView& view = show(s);
    auto& g = view.graphic_;
    // The children are read by position: the step, the overlay drawn over it, then the empty
    // water. A wrong count has to stop the test before childAt is used.
    ASSERT_EQ(g.numChildren(), 3u);
    IPicture& clip = g.childAt(0);
    IPicture& overlay = g.childAt(1);
    IPicture& gone = g.childAt(2);
    EXPECT_EQ(clip.name(), "OBJ_BREAKSTEP_02$");
    EXPECT_EQ(overlay.name(), "OBJ_BREAKSTEP_02$");
    // The overlay is the step's own picture held at its last crack frame and added on top, so
    // showing it makes the cracked step glow.
    EXPECT_EQ(overlay.currentFrame(), 3);
    EXPECT_EQ(overlay.blendMode(), "add");
    EXPECT_EQ(gone.name(), "OBJ_DISAPPEARED_02$");
    for (IPicture* p : {&clip, &overlay, &gone}) {
        EXPECT_DOUBLE_EQ(p->scaleX(), 0.5);
        EXPECT_DOUBLE_EQ(p->y(), -10);
    }
    EXPECT_FALSE(overlay.visible());
    EXPECT_FALSE(gone.visible());

    rabbit.place(0, 0);
    s.behavior().onPlayerStand(rabbit);
    // Decrement number -> (frame, overlay shown).
    struct Mark {
        // The gauge after n decrements is 1 - 0.008 * n, and the frame changes as it passes 0.875,
        // 0.75 and 0.625: 15 decrements leave 0.88 and frame 0, 16 leave 0.872 and frame 1. The
        // overlay is still hidden at 0.096 after 113 and shows at 0.088 after 114.
        int decrements, frame;
        bool overlay;
    } marks[] = {{15, 0, false}, {16, 1, false}, {31, 1, false}, {32, 2, false}, {46, 2, false},
                 {47, 3, false}, {113, 3, false}, {114, 3, true}, {124, 3, true}};
    int done = 0;
    for (const auto& m : marks) {
        // The marks count from the landing, so only the difference to the previous mark is run.
        run(s, m.decrements - done);
        done = m.decrements;
        SCOPED_TRACE(m.decrements);
        EXPECT_EQ(clip.currentFrame(), m.frame);
        EXPECT_EQ(overlay.visible(), m.overlay);
    }
    // The glow strengthens as the gauge nears zero: with 0.008 left its alpha is 0.92.
    EXPECT_NEAR(overlay.alpha(), 1 - 0.008 / 0.1, 1e-9);
    FakeStepReflex& reflex = dynamic_cast<FakeStepReflex&>(*view.reflex());
    // The reflection is shown or hidden only when this is called, so it is called again after the
    // break.
    s.behavior().onReflexUpdate(reflex, view);
    EXPECT_TRUE(reflex.graphic_.visible());

    run(s);  // broken: only the empty water, and no reflection
    EXPECT_FALSE(clip.visible());
    EXPECT_TRUE(gone.visible());
    EXPECT_FALSE(overlay.visible());
    // The frame is already back at 0 while the picture is hidden, so the blinking later shows a
    // whole step and not a cracked one.
    EXPECT_EQ(clip.currentFrame(), 0);
    s.behavior().onReflexUpdate(reflex, view);
    EXPECT_FALSE(reflex.graphic_.visible());
    // Through its last 50 steps it blinks: the step on even counts, the water on odd ones.
    run(s, 150);
    EXPECT_EQ(as<BreakableBehavior>(s).rebuildInterval, 50);
    // 50 is even, yet the step is still hidden: the blinking begins below 50, and 48 is the first
    // count that shows it.
    EXPECT_FALSE(clip.visible());
    run(s);
    EXPECT_FALSE(clip.visible());  // 49
    EXPECT_TRUE(gone.visible());
    run(s);
    EXPECT_TRUE(clip.visible());  // 48
    EXPECT_FALSE(gone.visible());
}

// Ice on the level stops the gauge but not the press: the state changes and the landing sound,
// here replaced through se_land, still plays. The cracking sound and the wobble are held back.
TEST_F(BreakableBehaviorTest, WhileFrozenThePressedGaugeStandsAndNoCrackingSoundPlays) {
    StepData& s = make("breakable", {}, {LevelMapBuilder::config("breakable", 0, {{"se_land", "SE_MY_LAND"}})});
    auto& b = as<BreakableBehavior>(s);
    rabbit.place(0, 0);
    level.lockByIce = true;
    s.behavior().onPlayerStand(rabbit);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_MY_LAND"}));
    EXPECT_DOUBLE_EQ(s.z, 0);  // no wobble either
    // 300 steps would be more than enough to break it if the gauge were running.
    run(s, 300);
    EXPECT_DOUBLE_EQ(b.crashGauge, 1);
    EXPECT_EQ(s.currentState(), "pressed");
    level.lockByIce = false;
    // Thawing under a standing rabbit makes up for what the landing left out, the cracking sound
    // and the wobble. The gauge is still full, so the break comes a whole 125 steps later.
    s.behavior().onDefreezedDuringPlayerLanding(rabbit);
    EXPECT_EQ(media->sounds.back(), "SE_GIMMICK_BREAKING");
    EXPECT_DOUBLE_EQ(s.z, -5);
    run(s, 125);
    EXPECT_EQ(s.currentState(), "broken");
    // A broken step counts down and comes back while frozen.
    level.lockByIce = true;
    run(s, 200);
    EXPECT_EQ(s.currentState(), "normal");
    EXPECT_FALSE(s.ghost);
}

// The order matters: the landing sound comes first, then the cracking sound of the type.
TEST_F(BreakableBehaviorTest, LandingSoundsOfEachKind) {
    struct Case {
        const char* type;
        std::vector<std::string> sounds;
    } cases[] = {{"breakable", {"SE_FOOTSTEPS_COMMON_HARD", "SE_GIMMICK_BREAKING"}},
                 {"breakableIce", {"SE_FOOTSTEPS_ICE", "SE_GIMMICK_ICE_BREAKING"}}};
    for (const auto& c : cases) {
        // The recorded sounds are shared by both rounds, so the first type's must go before the
        // second is compared.
        media->sounds.clear();
        StepData& s = make(c.type);
        rabbit.place(0, 0);
        s.behavior().onPlayerStand(rabbit);
        EXPECT_EQ(media->sounds, c.sounds) << c.type;
        EXPECT_EQ(body.stateChanges.back(), "neutral");
    }
    StepData& ice = make("breakableIce", {{"viewTypeNumber", 3}});
    show(ice);
    EXPECT_EQ(media->clips.back(), "OBJ_SHADOW_STEP_01$");
    // The view type number appears as 03 in both names. The whole list can be compared because the
    // steps made in the loop were never shown.
    EXPECT_EQ(media->images, (std::vector<std::string>{"OBJ_BREAKICE_03$#3", "OBJ_DISAPPEARED_03$#0"}));
}

// The speed of (8, -6) is halved into a slide of (4, -3). One update moves the rabbit by 4 and
// then divides the slide by 1.02.
TEST_F(BreakableBehaviorTest, BreakableIceSlidesWithoutHoverAndIsNeverARespawnPoint) {
    StepData& s = make("breakableIce", {{"radius", 100}, {"px", 0}, {"py", 0}});
    rabbit.place(0, 100 / 1.5 + 20);  // centre off the disc
    rabbit.setVx(8);
    rabbit.setVy(-6);
    s.behavior().onPlayerLanding(rabbit);
    EXPECT_EQ(rabbit.playerStates, (std::vector<std::string>{"landing"}));
    EXPECT_EQ(rabbit.landedOn, (std::vector<StepData*>{&s}));
    // The state is set by hand, as nothing in this test moves the fake rabbit on from landing to
    // standing.
    rabbit.state_ = PlayerState::Stand;
    s.behavior().onLandedPlayerUpdate(rabbit);
    EXPECT_DOUBLE_EQ(rabbit.x(), 4);
    EXPECT_DOUBLE_EQ(rabbit.vx(), 4 / 1.02);
    // Slipping off the edge leaves a quarter of the current slide, about 0.98 along x.
    s.behavior().onPlayerSlippingOut(rabbit);
    EXPECT_DOUBLE_EQ(rabbit.vx(), 4 / 1.02 / 4);
    EXPECT_DOUBLE_EQ(rabbit.vy(), -3 / 1.02 / 4);
    // Leaving clears the slide, so the next landing does not inherit it.
    s.behavior().onPlayerAway(rabbit);
    EXPECT_DOUBLE_EQ(as<BreakableIceBehavior>(s).slide().slipX, 0);
    EXPECT_TRUE(rabbit.respawnPoints.empty());
}

// Only the state's name is saved, not the gauge or the countdown. A loaded "pressed" therefore
// starts with a full gauge and takes all 125 steps to break.
TEST_F(BreakableBehaviorTest, ASavedStateComesBackAndABrokenOneIsWholeAtItsFirstUpdate) {
    StepData& pressed = make("breakable");
    pressed.behavior().setDataOnLoad({{"SAVE_state", "pressed"}});
    EXPECT_EQ(pressed.currentState(), "pressed");
    run(pressed, 124);
    EXPECT_EQ(pressed.currentState(), "pressed");
    run(pressed);
    EXPECT_EQ(pressed.currentState(), "broken");
    EXPECT_EQ(pressed.behavior().getDataOnSave(), (Json{{"SAVE_state", "broken"}}));

    StepData& broken = make("breakableIce");
    broken.behavior().setDataOnLoad({{"SAVE_state", "broken"}});
    EXPECT_EQ(broken.currentState(), "broken");
    // Loading "broken" neither makes the step a ghost nor starts a countdown. With nothing to wait
    // for, the first update makes it whole instead of keeping it away for 200 steps.
    EXPECT_FALSE(broken.ghost);
    run(broken);
    EXPECT_EQ(broken.currentState(), "normal");
    EXPECT_FALSE(broken.ghost);
}

// Runs the same cycle through the level's own update, where a ghost step must drop out of the
// search for the step under the rabbit.
TEST_F(BreakableBehaviorTest, InALevelABrokenStepIsNoLongerUnderTheRabbit) {
    level.generateSequence(LevelMapBuilder("begin@0,0; breakable@0,-300 radius=100; goal@0,-2000").build(), 60);
    StepData* s = nullptr;
    for (StepData* each : level.getAllSteps())
        if (each->type() == "breakable") s = each;
    ASSERT_NE(s, nullptr);
    // The step gets its view during the level's update, and the check of the bursts below needs
    // that view.
    level.update();
    ASSERT_NE(s->view(), nullptr);
    rabbit.place(s->x, s->y);
    EXPECT_EQ(level.getUnderStep(rabbit), s);
    s->behavior().onPlayerStand(rabbit);
    // Each level update advances the step once, so 125 of them break it and 200 more bring it back
    // under the rabbit.
    for (int i = 0; i < 125; ++i) level.update();
    EXPECT_EQ(level.getUnderStep(rabbit), nullptr);
    EXPECT_EQ(dynamic_cast<FakeStepView*>(s->view())->bursts, (std::vector<std::string>{"crash"}));
    for (int i = 0; i < 200; ++i) level.update();
    EXPECT_EQ(level.getUnderStep(rabbit), s);
}

}  // namespace
