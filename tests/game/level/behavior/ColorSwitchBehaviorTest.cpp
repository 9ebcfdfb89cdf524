// Colour switches: the starting states by colour, the level colour set by the first view,
// following a flip at the next update with effects and bounces, solidity one update later,
// respawning on a switch, colourless switches, the manual bounce and the saved state.
#include <gtest/gtest.h>

#include "game/level/behavior/ColorSwitchBehavior.h"
#include "support/level/StepPlayFixture.h"

using namespace rabbit;
using namespace testsupport;

namespace {

// Tests put a colour into body.levelStatus, run a step and read back states, solidity and what the
// views recorded. The level is stepped by hand, so a test can look between the update that changes
// a state and the one that changes the solidity.
class ColorSwitchBehaviorTest : public StepPlayFixture {
protected:
    // The type is compared before the cast because the level also holds its begin and goal steps.
    // The first match in level order wins, and nullptr comes back when no switch has the colour,
    // so callers assert the result before using it.
    StepData* find(const std::string& color) {
        for (StepData* s : level.getAllSteps())
            if (s->type() == "colorSwitch" && as<ColorSwitchBehavior>(*s).colorName == color) return s;
        return nullptr;
    }
    // The cast's result is dereferenced unchecked, so the step must already have a FakeStepView.
    // In the level test that holds after the first fixedStep().
    FakeStepView& viewOf(StepData* s) { return *dynamic_cast<FakeStepView*>(s->view()); }
    // The level's update, then the views' (the actors run after the level).
    void fixedStep() {
        level.update();
        for (StepData* s : level.getAllSteps())
            if (s->view()) {
                // The picture is updated before its reflection, and both after the whole level, so
                // they see states already changed in this step. Steps without a view are skipped.
                s->behavior().onViewUpdate(*s->view());
                s->behavior().onReflexUpdate(*s->view()->reflex(), *s->view());
            }
    }
};

TEST_F(ColorSwitchBehaviorTest, CreatedRedAndColourlessSwitchesAreShownAndBlueOnesHidden) {
    struct Case {
        // The nullptr row becomes a JSON null, which the loop turns into a record with no
        // "switchColor" key at all.
        Json color;
        std::string state;
        bool ghost;
    } cases[] = {{"red", "off", false}, {"blue", "disappeared", false}, {nullptr, "off", false}, {"green", "off", false}};
    for (const auto& c : cases) {
        Json data{{"radius", 100}};
        if (!c.color.is_null()) data["switchColor"] = c.color;
        StepData s("colorSwitch", data);
        EXPECT_EQ(s.currentState(), c.state) << c.color;
        EXPECT_DOUBLE_EQ(s.height, 10);
        EXPECT_TRUE(s.isRespawnable());
        // Without a game body a switch never follows a colour.
        s.update(0);
        EXPECT_EQ(s.currentState(), c.state);
    }
}

TEST_F(ColorSwitchBehaviorTest, TheFirstViewMakesTheLevelRedAndAJumpsFlipIsFollowedAtTheNextUpdate) {
    level.generateSequence(LevelMapBuilder("begin@0,0; colorSwitch@-200,-300 radius=100 switchColor=red viewTypeNumber=2; "
                                           "colorSwitch@200,-300 radius=100 switchColor=blue; goal@0,-3000")
                               .build(),
                           60);
    StepData* red = find("red");
    StepData* blue = find("blue");
    ASSERT_TRUE(red && blue);
    // Building the level does not set a colour by itself; the key appears during the first step.
    EXPECT_FALSE(body.levelStatus.contains("colorSwitch_color"));
    fixedStep();
    EXPECT_EQ(body.levelStatus["colorSwitch_color"], "red");
    // A red switch on screen at the start never leaves "off".
    EXPECT_EQ(red->currentState(), "off");
    // An empty list rules out a short trip to "disappeared" and back, which the state check above
    // could not notice.
    EXPECT_TRUE(viewOf(red).stateChanges.empty());
    EXPECT_EQ(blue->currentState(), "disappeared");
    EXPECT_TRUE(blue->ghost);
    EXPECT_FALSE(red->ghost);
    EXPECT_EQ(viewOf(red).graphic_.childAt(0).name(), "OBJ_YUUGAO_02$");
    EXPECT_EQ(viewOf(blue).graphic_.childAt(0).name(), "OBJ_ASAGAO_01$");
    EXPECT_EQ(viewOf(blue).graphic_.childAt(0).currentFrame(), 1);
    // The radius of 100 over the base of 225 gives a scale of about 0.444. The hidden switch's
    // reflection is shrunk to 0.4 of that, about 0.178, while the red one below keeps the full
    // 0.444.
    EXPECT_DOUBLE_EQ(viewOf(blue).reflex()->graphic().scaleX(), 0.4 * 100 / 225);
    EXPECT_DOUBLE_EQ(viewOf(red).reflex()->graphic().scaleX(), 100 / 225.0);

    body.levelStatus["colorSwitch_color"] = "blue";  // the rabbit jumped
    // Emptied so that the indexes below count from the flip: entry 0 belongs to the red switch,
    // which the description places first, and entry 1 to the blue one.
    body.factory.splashes.clear();
    fixedStep();
    EXPECT_EQ(red->currentState(), "disappeared");
    EXPECT_EQ(blue->currentState(), "off");
    EXPECT_EQ(viewOf(red).stateChanges, (std::vector<std::string>{"disappeared"}));
    EXPECT_EQ(viewOf(blue).stateChanges, (std::vector<std::string>{"off"}));
    ASSERT_EQ(body.factory.splashes.size(), 2u);
    EXPECT_EQ(body.factory.splashes[0].count, 2);  // the red one closes
    EXPECT_EQ(body.factory.splashes[1].count, 7);  // the blue one opens
    EXPECT_EQ((std::vector<double>{body.factory.splashes[1].minSpeed, body.factory.splashes[1].maxSpeed,
                                   body.factory.splashes[1].minRise, body.factory.splashes[1].maxRise}),
              (std::vector<double>{2, 5, 3, 5}));
    EXPECT_EQ(body.factory.splashes[1].actor, blue->view());
    EXPECT_TRUE(as<ColorSwitchBehavior>(*red).isBouncing());
    // The solidity follows one update later.
    EXPECT_FALSE(red->ghost);
    // For this one update state and solidity disagree: blue already says "off" but is still a
    // ghost, and red is the reverse. Code that asks whether a switch can be stood on has to read
    // ghost, not the state.
    EXPECT_TRUE(blue->ghost);
    fixedStep();
    EXPECT_TRUE(red->ghost);
    EXPECT_FALSE(blue->ghost);
    // Both switches still exist at their places; the lookup finds the solid blue one and passes
    // over the ghostly red one.
    rabbit.place(blue->x, blue->y);
    EXPECT_EQ(level.getUnderStep(rabbit), blue);
    rabbit.place(red->x, red->y);
    EXPECT_EQ(level.getUnderStep(rabbit), nullptr);
}

TEST_F(ColorSwitchBehaviorTest, RespawningOnABlueSwitchMakesTheLevelBlue) {
    // The colour is set before the switches are made, so the blue one begins hidden and the update
    // below settles it as a ghost.
    body.levelStatus["colorSwitch_color"] = "red";
    StepData& blue = make("colorSwitch", {{"switchColor", "blue"}});
    StepData& red = make("colorSwitch", {{"switchColor", "red"}});
    blue.update(0);
    EXPECT_TRUE(blue.ghost);
    // Respawning writes the switch's own colour into the level status and clears ghost in the same
    // call. The usual delay of one update would leave the rabbit with nothing under it.
    blue.behavior().onPlayerRespawning(rabbit);
    EXPECT_EQ(body.levelStatus["colorSwitch_color"], "blue");
    EXPECT_EQ(blue.currentState(), "off");
    EXPECT_FALSE(blue.ghost);
    blue.behavior().onPlayerStand(rabbit);
    EXPECT_EQ(rabbit.respawnPoints, (std::vector<StepData*>{&blue}));
    EXPECT_EQ(media->sounds.back(), "SE_FOOTSTEPS_COLOR");
    EXPECT_EQ(body.stateChanges.back(), "neutral");
    // The other switch is not told directly; it reads the new colour from the level status at its
    // own update.
    red.update(0);
    EXPECT_EQ(red.currentState(), "disappeared");
    blue.update(0);
    EXPECT_EQ(blue.currentState(), "off");
    // Without a game body the switch only comes back.
    StepData loose("colorSwitch", Json{{"radius", 100}, {"switchColor", "blue"}});
    loose.behavior().onPlayerRespawning(rabbit);
    EXPECT_EQ(loose.currentState(), "off");
}

TEST_F(ColorSwitchBehaviorTest, AColourlessSwitchIsSolidOnlyWhileTheLevelHasNoColour) {
    StepData& plain = make("colorSwitch");
    plain.update(0);
    EXPECT_EQ(plain.currentState(), "off");
    FakeStepView& view = show(plain);  // its own view gives the level a colour
    EXPECT_EQ(view.graphic_.childAt(0).name(), "OBJ_STEP_01$");
    EXPECT_EQ(body.levelStatus["colorSwitch_color"], "red");
    plain.update(0);
    EXPECT_EQ(plain.currentState(), "disappeared");
    // A colourless switch matches neither red nor blue, so a change between them must not bring it
    // back. Two updates are run so that a late change of state or solidity would show too.
    body.levelStatus["colorSwitch_color"] = "blue";
    plain.update(0);
    plain.update(0);
    EXPECT_EQ(plain.currentState(), "disappeared");
    EXPECT_TRUE(plain.ghost);
    // A red switch while the level has no colour yet goes away until a view sets one.
    body.levelStatus = Json::object();
    StepData& red = make("colorSwitch", {{"switchColor", "red"}});
    // Unlike the red switch without a game body, which starts "off", this one has a level status
    // to compare with, and a missing colour does not match red.
    EXPECT_EQ(red.currentState(), "disappeared");
}

TEST_F(ColorSwitchBehaviorTest, TheBounceStepsWithTheViewAndASecondOneStartsFromWhereTheFirstWas) {
    body.levelStatus["colorSwitch_color"] = "red";
    // A radius of 225 equals the base radius, so the resting scale is 1 and the picture's scale
    // shows the bounce factors directly.
    StepData& s = make("colorSwitch", {{"switchColor", "red"}, {"radius", 225}});
    FakeStepView& view = show(s);
    IPicture& pic = view.graphic_.childAt(0);
    body.levelStatus["colorSwitch_color"] = "blue";
    s.update(0);
    EXPECT_DOUBLE_EQ(pic.scaleX(), 0.6);
    EXPECT_DOUBLE_EQ(pic.scaleY(), 1.5);
    seconds(2);  // the tween clock does not move it
    EXPECT_DOUBLE_EQ(pic.scaleX(), 0.6);
    for (int i = 0; i < 10; ++i) s.behavior().onViewUpdate(view);
    const double midX = pic.scaleX();
    const double midY = pic.scaleY();
    EXPECT_NE(midX, 0.6);
    body.levelStatus["colorSwitch_color"] = "red";
    s.update(0);
    // The start factors multiply the scale the picture has at that moment, not the resting scale
    // of 1. The second bounce therefore also ends at midX, as checked below; resetting the scale
    // first would break both checks.
    EXPECT_DOUBLE_EQ(pic.scaleX(), midX * 0.6);
    EXPECT_DOUBLE_EQ(pic.scaleY(), midY * 1.5);
    for (int i = 0; i < 30; ++i) s.behavior().onViewUpdate(view);
    EXPECT_FALSE(as<ColorSwitchBehavior>(s).isBouncing());
    EXPECT_NEAR(pic.scaleX(), midX, 1e-9);
    EXPECT_EQ(pic.currentFrame(), 0);
}

TEST_F(ColorSwitchBehaviorTest, TheSavedStateComesBackAndTheFirstUpdateCorrectsIt) {
    body.levelStatus["colorSwitch_color"] = "blue";
    StepData& s = make("colorSwitch", {{"switchColor", "red"}});
    s.update(0);
    EXPECT_EQ(s.behavior().getDataOnSave(), (Json{{"SAVE_state", "disappeared"}}));
    StepData& again = make("colorSwitch", {{"switchColor", "red"}});
    // The colour changes after the second switch is made, so the loaded "disappeared" contradicts
    // the level. Loading takes the saved state as it is, and the comparison with the colour waits
    // for the update.
    body.levelStatus["colorSwitch_color"] = "red";
    again.behavior().setDataOnLoad({{"SAVE_state", "disappeared"}});
    EXPECT_EQ(again.currentState(), "disappeared");
    again.update(0);
    EXPECT_EQ(again.currentState(), "off");
}

}  // namespace
