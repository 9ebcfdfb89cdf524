// The run-time level: build and sort, groups entering and leaving the screen, one frame counter,
// locks, the goal view and its light, sharks, the resumed play, queries and disposal.
#include <cmath>

#include <gtest/gtest.h>

#include "data/GameProgressSaveData.h"
#include "game/level/GoalData.h"
#include "game/level/Level.h"
#include "game/level/LevelData.h"
#include "game/level/StepData.h"
#include "game/level/behavior/StepBehaviorBase.h"
#include "game/level/behavior/StepBehaviorFactory.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "stage/GameKind.h"
#include "stage/GameNode.h"
#include "stage/TimeZone.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"

using namespace rabbit;
using namespace testsupport;
using Json = nlohmann::json;

namespace {

// A behaviour with states that records what its views were told.
class RecordingSwitch : public StepBehaviorBase {
public:
    using StepBehaviorBase::StepBehaviorBase;
    std::string typeName() const override { return "switch"; }
    void onInit() override { step->height = conf_BaseHeight; }
    // Hears only of changes made while a view is on screen, as the call needs one; a state
    // restored from a save must leave told empty.
    void onStepChangeState(const std::string& state, IStepView&, IStepReflex&, bool) override { told.push_back(state); }
    std::vector<std::string> told;

protected:
    // A saved state outside this list is refused at the build. The resume test relies on that with
    // "melted".
    std::vector<std::string> knownStates() const override { return {"off", "on"}; }
};

class LevelTest : public ::testing::Test {
protected:
    // The override puts RecordingSwitch behind the type "switch", so a test may static_cast the
    // behaviour of such a step to it and read told.
    LevelTest()
        : clock(loop),
          switches("switch", [](StepData& s, const Json*) { return std::make_unique<RecordingSwitch>(s); }),
          level(body) {
        // Level takes the body in its constructor, so the pointer back can only be set once both
        // exist.
        body.levelPtr = &level;
    }

    // Editor y counts 1.5 times level y, and the start record at editor y 0 puts level y 900
    // at editor 0: a record at level y Y sits at editor (Y - 900) * 1.5.
    static std::string at(double levelY) { return std::to_string((levelY - 900) * 1.5); }

    // Builds a level named 2-4 with a target time of 75. A null record starts a fresh play; a
    // given one resumes its frame and step states. Step ids count from 0 in the order of the
    // description, so "begin" written first is step 0.
    void build(const std::string& description, const GameProgressSaveData* record = nullptr) {
        level.generateSequence(LevelMapBuilder(description).build(), 75, record, "2-4");
    }
    // Keeps the order of getAllSteps, lowest group first, so the expected lists must name the
    // lower step first.
    std::vector<StepData*> shownSteps() const {
        std::vector<StepData*> out;
        for (StepData* s : level.getAllSteps())
            if (s->view()) out.push_back(s);
        return out;
    }
    StepData* byId(int id) const { return level.getStepFromUniqueId(id); }

    // Members are built in this order and destroyed in reverse. The clock takes the loop and the
    // level takes the body, so each must stand after what it uses. With the manual clock, time
    // passes only through loop.advance.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock;
    ScopedLevelMedia media;
    StepBehaviorFactory::Override switches;
    FakeGameBody body;
    Level level;
};

// Groups enter by the bottom edge of their view and leave by the top edge. The two orders differ
// because a big step reaches further both ways than a small one near it, so reverseSteps holds
// indexes into the entry order instead of a second list of groups.
TEST_F(LevelTest, GroupsAreSortedByViewBottomAndLeaveByViewTop) {
    build("begin@0,0; normal@0," + at(500) + " radius=100; normal@0," + at(-300) + " radius=50; normal@0," + at(1500) +
          " radius=60; normal@0," + at(520) + " radius=10; goal@0,-3000");
    const auto& groups = level.levelData()->sequence();
    ASSERT_EQ(groups.size(), 5u);
    for (std::size_t i = 1; i < groups.size(); ++i)
        EXPECT_GE(groups[i - 1].getGroupViewRect().bottom(), groups[i].getGroupViewRect().bottom());
    const auto& exit = level.reverseSteps();
    // Tops are compared as whole numbers, so two groups whose tops differ by a fraction may stand
    // either way round.
    for (std::size_t i = 1; i < exit.size(); ++i)
        EXPECT_GE(std::trunc(groups[exit[i - 1]].getGroupViewRect().top()),
                  std::trunc(groups[exit[i]].getGroupViewRect().top()));
    // getAllSteps and getUnderStep go in the entry order.
    std::vector<int> ids;
    for (StepData* s : level.getAllSteps()) ids.push_back(s->uniqueId);
    // By level y the steps are 3 (1500), 0 (900), 4 (520), 1 (500) and 2 (-300). Step 1 still
    // comes before step 4: its radius of 100 against 10 takes its bottom edge lower.
    EXPECT_EQ(ids, (std::vector<int>{3, 0, 1, 4, 2}));
    EXPECT_EQ(level.getBeginStep(), byId(0));
    EXPECT_EQ(level.getStepFromUniqueId(-1), nullptr);
    EXPECT_EQ(level.getStepFromUniqueId(99), nullptr);
    EXPECT_DOUBLE_EQ(level.targetTime(), 75);
}

TEST_F(LevelTest, TheFirstUpdateShowsWhatIsOnScreenAndAtOnceHidesWhatIsBelowIt) {
    build("begin@0,0; normal@0," + at(500) + "; normal@0," + at(-300) + "; normal@0," + at(1500) + "; goal@0,-3000");
    EXPECT_EQ(body.manager.added("StepView"), 0u);  // nothing is shown before the first update
    level.update();
    // The low group entered first (the entry order), then left again at the bottom.
    EXPECT_EQ(body.manager.added("StepView"), 3u);
    // Level y 900 and 500 are on screen, 1500 is below it and -300 above it. Step 3 was the third
    // view added, and it is already gone again.
    EXPECT_EQ(shownSteps(), (std::vector<StepData*>{byId(0), byId(1)}));
    EXPECT_EQ(body.manager.live("StepView").size(), 2u);
    EXPECT_EQ(body.manager.live("StepReflex").size(), 3u);  // reflections vanish with the real views
}

TEST_F(LevelTest, AMoveAcrossTheWholeScreenShowsAndHidesTheGroupInOneUpdate) {
    build("begin@0,0; normal@0," + at(500) + "; normal@0," + at(-300) + "; normal@0," + at(1500) + "; goal@0,-30000");
    level.update();
    body.manager.sweep();
    const std::size_t before = body.manager.added("StepView");
    // Down: the far group comes in at the top and goes out at the bottom.
    level.scroll(0, -2000);
    level.update();
    EXPECT_EQ(body.manager.added("StepView"), before + 1);
    EXPECT_TRUE(shownSteps().empty());
    // Both read positions stand at the end, as all four groups have come in at the top and gone
    // out at the bottom.
    EXPECT_EQ(level.readHead(), 4u);
    EXPECT_EQ(level.readTail(), 4u);
    // Up: everything, the lowest group first back in at the bottom, then out at the top.
    body.manager.sweep();
    const std::size_t before2 = body.manager.added("StepView");
    // Net scroll is now 3000, so even the lowest step, once at 1500, lies at -1500 above the
    // screen. Each of the four groups needs a view on the way, and both positions run back to 0.
    level.scroll(0, 5000);
    level.update();
    EXPECT_EQ(body.manager.added("StepView"), before2 + 4);
    EXPECT_TRUE(shownSteps().empty());
    EXPECT_TRUE(body.manager.live("StepView").empty());
    EXPECT_EQ(level.readHead(), 0u);
    EXPECT_EQ(level.readTail(), 0u);
    // And back to where it started.
    level.scroll(0, -3000);
    level.update();
    EXPECT_EQ(shownSteps(), (std::vector<StepData*>{byId(0), byId(1)}));
    // The shown flag of a group and the view of its step must agree after moves both ways, or a
    // later update would add a view twice or leave one behind.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(level.isGroupShown(i), level.levelData()->sequence()[i].steps()[0]->view() != nullptr);
}

TEST_F(LevelTest, EveryStepMovesOnOneFrameCounterShownOrNot) {
    // The second step starts far above the screen and gets no view in this test, yet its motion
    // must keep pace, so that it is in the right place when it comes in.
    build("begin@0,0; normal@0," + at(500) + " motion=circle moveRadius=40 moveSpeed=3; normal@0," + at(-5000) +
          " motion=horizontal moveRadius=70 moveSpeed=7 offset=10; goal@0,-9000");
    for (int i = 0; i < 30; ++i) level.update();
    EXPECT_EQ(level.getFrame(), 30);
    StepData* near = byId(1);
    StepData* far = byId(2);
    EXPECT_EQ(far->view(), nullptr);
    for (StepData* s : {near, far}) {
        // An update places the steps for the current frame and then counts on. After 30 updates
        // the counter reads 30, while the positions belong to frame 29.
        Point p = s->positionAt(29);
        EXPECT_DOUBLE_EQ(s->x, p.x);
        EXPECT_DOUBLE_EQ(s->y, p.y);
    }
    // Makes sure that the step really moves between two frames; otherwise the checks above could
    // not tell an update too many or too few.
    EXPECT_NE(near->positionAt(29).x, near->positionAt(28).x);
}

TEST_F(LevelTest, LocksHoldTheFrameCounterButNotBehavioursOrStateChanges) {
    build("begin@0,0; switch@0," + at(500) + " motion=circle moveRadius=40 moveSpeed=3; goal@0,-3000");
    StepData* s = byId(1);
    for (int i = 0; i < 5; ++i) level.update();
    // Either flag alone must stop the counter, so each is tried with the other one off. After five
    // updates the counter is 5 and the step is placed for frame 4; the first locked update places
    // it for frame 5 and leaves the counter there.
    for (bool* flag : {&level.lock, &level.lockByIce}) {
        *flag = true;
        level.update();  // shows the frame reached before the lock, then holds it
        const Point held{s->x, s->y};
        const auto frame = level.getFrame();
        for (int i = 0; i < 20; ++i) level.update();
        EXPECT_EQ(level.getFrame(), frame);
        EXPECT_DOUBLE_EQ(s->x, held.x);
        EXPECT_DOUBLE_EQ(s->y, held.y);
        *flag = false;
        level.update();
        // The held frame is neither skipped nor made up for: 21 locked updates add nothing, and
        // the first free one adds exactly 1.
        EXPECT_EQ(level.getFrame(), frame + 1);
    }
    const Point held{s->x, s->y};
    level.lock = true;
    s->changeState("on");
    level.update();
    EXPECT_EQ(s->currentState(), std::optional<std::string>("on"));
    // The view was told once, under the lock, so a state change does not wait for the counter to
    // run.
    EXPECT_EQ(static_cast<RecordingSwitch&>(s->behavior()).told, (std::vector<std::string>{"on"}));
    level.lock = false;
    level.update();
    level.update();
    EXPECT_NE(s->x, held.x);
}

TEST_F(LevelTest, TheGoalViewComesAtItsHeightsAndItsLightOnlyOnce) {
    build("begin@0,0; normal@0," + at(500) + "; goal@0,-3000");
    GoalData* goal = level.getGoal();
    // Takes the difference off the goal's current position, so it can be called again and again
    // with heights on screen. The goal starts at 900 - 3000 / 1.5 = -1100, and the first call
    // therefore scrolls by -1080.
    auto putGoalAt = [&](double y) {
        level.scroll(0, goal->py - y);
        level.update();
    };
    putGoalAt(-20);
    EXPECT_FALSE(goal->isVisible());
    putGoalAt(-18);
    EXPECT_TRUE(goal->isVisible());
    EXPECT_EQ(body.manager.live("GoalLineLight").size(), 1u);
    EXPECT_DOUBLE_EQ(body.manager.live("GoalLineLight")[0]->y(), -18);
    // The lower limit belongs to the visible range: 1536 still shows the goal and half a unit more
    // hides it. At the top the change lies between -20 and -18.
    putGoalAt(1536);
    EXPECT_TRUE(goal->isVisible());
    putGoalAt(1536.5);
    EXPECT_FALSE(goal->isVisible());
    EXPECT_TRUE(body.manager.live("GoalView").empty());
    putGoalAt(100);
    EXPECT_TRUE(goal->isVisible());
    // Coming back makes a new goal view instead of reusing the removed one, which is why the light
    // has to be remembered apart from the view.
    EXPECT_EQ(body.manager.added("GoalView"), 2u);
    EXPECT_EQ(body.manager.added("GoalLineLight"), 1u);  // a second showing adds no second light

    // The clear effect goes in through the goal view, 60 above it.
    goal->playEffect(42);
    auto effects = body.manager.live("ReelGoalEffect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_DOUBLE_EQ(effects[0]->x(), 42);
    EXPECT_DOUBLE_EQ(effects[0]->y(), 100 - 60);
}

TEST_F(LevelTest, EverySharkStepGetsASharkAtTheBuild) {
    // The sharks come in the order of their steps. The second one is far above the screen and is
    // there all the same, as the build makes sharks without waiting for a step view.
    build("begin@0,0; shark@30," + at(400) + "; normal@0," + at(300) + "; shark@-70," + at(-2000) + "; goal@0,-4000");
    auto sharks = body.manager.live("Shark");
    ASSERT_EQ(sharks.size(), 2u);
    EXPECT_DOUBLE_EQ(sharks[0]->x(), byId(1)->px);
    EXPECT_NEAR(sharks[0]->y(), 400, 1e-9);
    EXPECT_DOUBLE_EQ(sharks[1]->x(), -70);
    EXPECT_EQ(body.manager.added("StepView"), 0u);
}

TEST_F(LevelTest, AResumedPlayRestoresFrameAndStatesWithoutViewReactions) {
    GameProgressSaveData record;
    record.init("2-4", "p1");
    record.frame = 500;
    // The second argument is the id of the step the status belongs to; step 0 is the start and
    // gets none here.
    record.setStepStatus(Json{{"SAVE_state", "on"}}, 1);
    record.setStepStatus(Json{{"SAVE_state", "melted"}}, 2);
    build("begin@0,0; switch@0," + at(500) + " motion=horizontal moveRadius=50 moveSpeed=1.3; switch@0," + at(300) +
              "; goal@0,-3000",
          &record);
    StepData* on = byId(1);
    EXPECT_EQ(on->currentState(), std::optional<std::string>("on"));
    EXPECT_FALSE(byId(2)->currentState().has_value());  // a state the step does not know is refused
    EXPECT_EQ(level.getFrame(), 500);
    level.update();
    // The resumed frame itself is shown first, and only then does the counter go on to 501.
    EXPECT_DOUBLE_EQ(on->x, on->positionAt(500).x);
    EXPECT_EQ(level.getFrame(), 501);
    ASSERT_NE(on->view(), nullptr);
    // The restored state must not look like a change, or a resumed play would open with the
    // reactions to it. Both the view and the behaviour are checked.
    EXPECT_TRUE(dynamic_cast<FakeStepView*>(on->view())->stateChanges.empty());
    EXPECT_TRUE(static_cast<RecordingSwitch&>(on->behavior()).told.empty());
    // Saving it again gives the same status back.
    EXPECT_EQ(on->behavior().getDataOnSave(), (Json{{"SAVE_state", "on"}}));
}

TEST_F(LevelTest, UnderStepIsTheFirstSolidStepInEntryOrder) {
    build("begin@0,0; normal@0," + at(500) + " radius=100; normal@0," + at(510) + " radius=50; goal@0,-3000");
    level.update();
    FakeCylinderActor actor(0, 505, 30);
    EXPECT_EQ(level.getUnderStep(actor), byId(1));  // the larger view bottom comes first
    // A ghost cannot carry the actor, so the search goes on to the next step in entry order that
    // lies under it.
    byId(1)->ghost = true;
    EXPECT_EQ(level.getUnderStep(actor), byId(2));
    FakeCylinderActor water(500, 505, 30);
    EXPECT_EQ(level.getUnderStep(water), nullptr);
    // Step 1 is a ghost under the actor, but without a ghostPush configuration it does not count
    // as touching.
    EXPECT_TRUE(level.getGhostTouchingSteps(actor).empty());

    Point abs = level.getAbsoluteCoord(Point{10, 100});
    // Absolute coordinates are measured from where the start step is now, so they stay comparable
    // while the level scrolls.
    EXPECT_DOUBLE_EQ(abs.x, 10 - level.getBeginStep()->x);
    EXPECT_DOUBLE_EQ(abs.y, 100 - level.getBeginStep()->y);
}

TEST_F(LevelTest, AGameNodeGivesTargetTimeAndName) {
    GameNode node("3-7", "AREA3", std::nullopt, TimeZone::NIGHT, 0, 0, "lake", GameKind::NORMAL, 45, 100);
    // This overload takes the target time (45) and the level name (3-7) from the node instead of
    // from separate arguments.
    level.generateSequence(LevelMapBuilder("begin@0,0; goal@0,-500").build(), node);
    EXPECT_DOUBLE_EQ(level.targetTime(), 45);
    Level broken(body);
    try {
        broken.generateSequence(LevelMapBuilder("goal@0,-500").build(), node);
        FAIL() << "built without a start";
    } catch (const platform::Error& e) {
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the rest of the text open.
        EXPECT_EQ(e.message().rfind("level 3-7: map:", 0), 0u) << e.message();
    }
}

TEST_F(LevelTest, BuildErrorsNameTheLevel) {
    // Gives the text of the build error, or "(built)" if nothing was thrown, so a missing error
    // shows up as a plain mismatch. All returns of the lambda must have one type, hence the
    // explicit std::string.
    auto message = [&](const std::string& description) {
        try {
            Level other(body);
            other.generateSequence(LevelMapBuilder(description).build(), 60, nullptr, "2-4");
        } catch (const platform::Error& e) {
            return e.message();
        }
        return std::string("(built)");
    };
    EXPECT_EQ(message("normal@0,0; goal@0,-100"), "level 2-4: map: no start (\"begin\") or no goal (\"goal\") record");
    EXPECT_EQ(message(""), "level 2-4: map: no start (\"begin\") or no goal (\"goal\") record");
    // An unknown record type brings its own message, without the level prefix.
    EXPECT_EQ(message("begin@0,0; rock@0,-50; goal@0,-100"), "無効なtype(rock)が指定されました");
}

TEST_F(LevelTest, DisposeEndsAnimationsAndLetsGoOfThePlay) {
    build("begin@0,0; normal@0," + at(500) + " radius=100; goal@0,-3000");
    level.update();
    StepData* s = byId(1);
    FakePlayer rabbit(&body);
    rabbit.place(s->x + 50, s->y);
    // A jump off the centre starts a wobble; 200 ms later it is under way, so z is a value that a
    // living tween would still change.
    s->behavior().onPlayerJumping(rabbit);
    loop.advance(200);
    const double z = s->z;
    level.dispose();
    // Eight seconds are longer than a whole wobble, so a tween left running would have brought z
    // back to rest by now.
    loop.advance(8000);
    EXPECT_DOUBLE_EQ(s->z, z);
    const auto frame = level.getFrame();
    // An update after dispose is allowed and does not count a frame.
    level.update();
    EXPECT_EQ(level.getFrame(), frame);
}

}  // namespace
