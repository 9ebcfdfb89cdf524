// Step data: construction, motion paths on the frame counter, rectangles, hit tests, the
// deferred state machine and saved states.
#include <cmath>

#include <gtest/gtest.h>

#include "game/level/StepData.h"
#include "game/level/behavior/StepBehaviorBase.h"
#include "game/level/behavior/StepBehaviorFactory.h"
#include "platform/runtime/Error.h"
#include "support/level/PlayDoubles.h"

using namespace rabbit;
using namespace testsupport;
using Json = nlohmann::json;

namespace {

// The px and py defaults put a step at (100, 500) unless a case sets its own, so the expected
// positions in this suite are offsets from that point. The data must arrive as a JSON object,
// because value() throws on other kinds. It is taken by value, so filling in the defaults leaves
// the caller's copy alone.
std::unique_ptr<StepData> makeStep(Json data, const std::string& type = "normal") {
    data["px"] = data.value("px", 100.0);
    data["py"] = data.value("py", 500.0);
    return std::make_unique<StepData>(type, data);
}

// Each frames entry pairs a frame counter value with the absolute position expected there, around
// the default centre (100, 500).
struct PathCase {
    const char* name;
    Json data;
    std::vector<std::pair<int, Point>> frames;
};

class MotionPathTest : public ::testing::TestWithParam<PathCase> {};

// One step goes through all the frames of a case. The lists skip frames, from 1 to 3 or from 0 to
// 250, so the position has to follow from the counter itself and not from the number of update
// calls.
TEST_P(MotionPathTest, FollowsThePathOnTheFrameCounter) {
    auto step = makeStep(GetParam().data);
    for (const auto& [frame, expected] : GetParam().frames) {
        step->update(frame);
        EXPECT_NEAR(step->x, expected.x, 1e-9) << "frame " << frame;
        EXPECT_NEAR(step->y, expected.y, 1e-9) << "frame " << frame;
    }
}

// The sine and cosine of 45 degrees, the angle at which the flexArch case stands on frame 0.
const double S45 = std::sqrt(0.5);

// Speeds and offsets are degrees and y distances are divided by 1.5. Vertical with radius 30 at 90
// degrees per frame gives 500 + 30 * sin(90) / 1.5 = 520 on frame 1. pathRotation acts before that
// division: flexLineAcross turns a y offset of 30 into a full 30 along x, hence 70 and not 80.
// flexArch swings between its degree limits around their middle: 45 on frame 0, 90 on frame 1, 0
// on frame 3. Case names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Paths, MotionPathTest,
    ::testing::Values(
        PathCase{"stop", {{"motion", "stop"}, {"moveRadius", 30}, {"moveSpeed", 90}}, {{0, {100, 500}}, {7, {100, 500}}}},
        PathCase{"none", {{"moveRadius", 30}, {"moveSpeed", 90}}, {{3, {100, 500}}}},
        PathCase{"unknownName", {{"motion", "spin"}, {"moveRadius", 30}, {"moveSpeed", 90}}, {{3, {100, 500}}}},
        PathCase{"vertical",
                 {{"motion", "vertical"}, {"moveRadius", 30}, {"moveSpeed", 90}},
                 {{0, {100, 500}}, {1, {100, 520}}, {2, {100, 500}}, {3, {100, 480}}}},
        PathCase{"verticalStillAtOffset90",
                 {{"motion", "vertical"}, {"moveRadius", 30}, {"moveSpeed", 0}, {"offset", 90}},
                 {{0, {100, 520}}, {250, {100, 520}}}},
        PathCase{"horizontal",
                 {{"motion", "horizontal"}, {"moveRadius", 50}, {"moveSpeed", 90}},
                 {{0, {150, 500}}, {1, {100, 500}}, {2, {50, 500}}}},
        PathCase{"circle",
                 {{"motion", "circle"}, {"moveRadius", 50}, {"moveSpeed", 90}},
                 {{0, {150, 500}}, {1, {100, 500 + 50 / 1.5}}, {2, {50, 500}}}},
        PathCase{"circleTurned",
                 {{"motion", "circle"}, {"moveRadius", 50}, {"moveSpeed", 90}, {"pathRotation", 90}},
                 {{0, {100, 500 + 50 / 1.5}}}},
        PathCase{"arch",
                 {{"motion", "arch"}, {"moveRadius", 60}, {"moveSpeed", 90}},
                 {{0, {100, 480}}, {1, {160, 520}}, {2, {100, 480}}, {3, {40, 520}}}},
        PathCase{"crescent",
                 {{"motion", "crescent"}, {"moveRadius", 60}, {"moveSpeed", 90}},
                 {{0, {100, 520}}, {1, {160, 480}}, {3, {40, 480}}}},
        PathCase{"flexLineAcross",
                 {{"motion", "flexLine"}, {"moveRadius", 30}, {"moveSpeed", 90}, {"pathRotation", 90}},
                 {{0, {100, 500}}, {1, {70, 500}}, {3, {130, 500}}}},
        PathCase{"flexLineAlong",
                 {{"motion", "flexLine"}, {"moveRadius", 30}, {"moveSpeed", 90}},
                 {{1, {100, 520}}, {3, {100, 480}}}},
        PathCase{"flexArch",
                 {{"motion", "flexArch"}, {"moveRadius", 30}, {"moveSpeed", 90}, {"minDegree", 0}, {"maxDegree", 90}},
                 {{0, {100 + 30 * S45, 500 + 30 * S45 / 1.5}}, {1, {100, 520}}, {3, {130, 500}}}}),
    [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

// Which entry of a free path of xs 0, 10, 20 each frame shows.
std::vector<int> freeEntries(Json data, int frames) {
    // An argument of {} arrives as a null Json. Assigning a key turns it into an object, which the
    // value() calls in makeStep need.
    data["motion"] = "freePath";
    if (!data.contains("freeXArray")) data["freeXArray"] = {0, 10, 20};
    if (!data.contains("freeYArray")) data["freeYArray"] = {0, 3, 6};
    auto step = makeStep(data);
    std::vector<int> out;
    for (int f = 0; f < frames; ++f) {
        step->update(f);
        // The xs lie 10 apart from 0, so the offset from 100 divided by 10 is the entry's index.
        // Lists passed in by a test must keep that spacing.
        out.push_back(static_cast<int>(std::lround((step->x - 100) / 10)));
        // The ys rise by 3 per entry and are flattened by 1.5, so entry 2 must lie 4 below 500.
        // This proves that x and y came from the same entry.
        EXPECT_NEAR(step->y - 500, out.back() * 3 / 1.5, 1e-9);
    }
    return out;
}

// Without pathLoop the path turns round at its ends and shows each end entry twice, so three
// entries repeat every 6 frames; with it they repeat every 3. The offset is added to the counter:
// with 2, frames 0 to 2 show what frames 2 to 4 would, which is 2, 2, 1.
TEST(FreePathTest, RunsForwardAndBackOrLoops) {
    EXPECT_EQ(freeEntries({}, 8), (std::vector<int>{0, 1, 2, 2, 1, 0, 0, 1}));
    EXPECT_EQ(freeEntries({{"pathLoop", true}}, 7), (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(freeEntries({{"freeFrameOffset", 2}}, 3), (std::vector<int>{2, 2, 1}));
}

// In C++ the remainder of a negative number is negative, so the index has to be brought back into
// range. Offset -1 becomes place 5 of the 6-frame round trip, which is entry 0, and place 2 of the
// 3-frame loop, which is entry 2.
TEST(FreePathTest, ANegativeOffsetWrapsInsteadOfIndexingBeforeThePath) {
    EXPECT_EQ(freeEntries({{"freeFrameOffset", -1}}, 3), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(freeEntries({{"freeFrameOffset", -1}, {"pathLoop", true}}, 3), (std::vector<int>{2, 0, 1}));
    // Only the count is compared here; the point is that a hugely negative offset still lands on
    // real entries, whose y the helper checks against x.
    EXPECT_EQ(freeEntries({{"freeFrameOffset", -1000000007}}, 2).size(), 2u);
}

// Four xs with two ys make a path of two entries, so the round trip is 0, 1, 1, 0. One empty list
// makes the length zero, and the step then stays at px, py, since there is no length to wrap the
// counter by.
TEST(FreePathTest, UsesTheShorterListAndStaysAtRestWithoutEntries) {
    EXPECT_EQ(freeEntries({{"freeXArray", {0, 10, 20, 30}}, {"freeYArray", {0, 3}}}, 4), (std::vector<int>{0, 1, 1, 0}));
    auto empty = makeStep({{"motion", "freePath"}, {"freeXArray", Json::array()}, {"freeYArray", {5}}});
    empty->update(3);
    EXPECT_DOUBLE_EQ(empty->x, 100);
    EXPECT_DOUBLE_EQ(empty->y, 500);
}

// preX is NaN until the first update, so code that compares positions must expect a step without a
// previous one. Each update keeps the old x before working out the new: 150 from frame 0 stays in
// preX while x becomes 100.
TEST(StepDataTest, UpdateKeepsThePreviousPosition) {
    auto step = makeStep({{"motion", "horizontal"}, {"moveRadius", 50}, {"moveSpeed", 90}});
    EXPECT_TRUE(std::isnan(step->preX));
    step->update(0);
    step->update(1);
    EXPECT_DOUBLE_EQ(step->preX, 150);
    EXPECT_DOUBLE_EQ(step->x, 100);
    // Scrolling subtracts its arguments from the current, the previous and the home position
    // alike. If px and py stayed behind, the next update would put the step back where it was
    // before the scroll.
    step->scroll(10, -20);
    EXPECT_DOUBLE_EQ(step->preX, 140);
    EXPECT_DOUBLE_EQ(step->px, 90);
    EXPECT_DOUBLE_EQ(step->y, 520);
    EXPECT_DOUBLE_EQ(step->py, 520);
}

// The expected area size for a step of radius 30 moving with moveRadius 60.
struct AreaCase {
    const char* motion;
    double width, height;
};

// Width is the diameter plus the reach of the path, height the same divided by 1.5. Horizontal
// gives 60 + 2 * 60 = 180 by 60 / 1.5 = 40. Arch and crescent reach only half as far along y, so
// (60 + 60) / 1.5 = 80. The flex motions reserve the full circle whatever their angles are. Each
// area stays centred on the home position.
TEST(StepDataTest, AreaRectangleCoversThePath) {
    const AreaCase cases[] = {{"stop", 60, 40},        {"horizontal", 180, 40}, {"vertical", 60, 120},
                              {"circle", 180, 120},    {"flexLine", 180, 120},  {"flexArch", 180, 120},
                              {"arch", 180, 80},       {"crescent", 180, 80}};
    for (const auto& c : cases) {
        auto step = makeStep({{"motion", c.motion}, {"radius", 30}, {"moveRadius", 60}});
        Rect r = step->getAreaRect();
        EXPECT_NEAR(r.width, c.width, 1e-9) << c.motion;
        EXPECT_NEAR(r.height, c.height, 1e-9) << c.motion;
        EXPECT_NEAR(r.x + r.width / 2, 100, 1e-9) << c.motion;
        EXPECT_NEAR(r.y + r.height / 2, 500, 1e-9) << c.motion;
    }
    // The home position counts as part of a free path. The xs 10 to 50 alone would span 40, but
    // with 0 included the span is 50; the ys span 30.
    auto free = makeStep({{"motion", "freePath"}, {"radius", 30}, {"freeXArray", {10, 50}}, {"freeYArray", {-30, 0}}});
    EXPECT_NEAR(free->getAreaWidth(), 60 + 50, 1e-9);  // the x range holds 0
    EXPECT_NEAR(free->getAreaHeight(), (60 + 30) / 1.5, 1e-9);
    // An empty area still carries the step's position, so callers can read x and y from it.
    auto none = makeStep({{"radius", 0}});
    EXPECT_TRUE(none->getAreaRect().isEmpty());
    EXPECT_DOUBLE_EQ(none->getAreaRect().x, 100);
    EXPECT_DOUBLE_EQ(none->getAreaRect().y, 500);
}

// The view rectangle adds 10 above the area and 30 below it, and leaves the width as it is.
TEST(StepDataTest, ViewRectangleMakesRoomForHeightItemAndTheStart) {
    auto plain = makeStep({{"radius", 225}});
    Rect area = plain->getAreaRect();
    Rect view = plain->getViewRect();
    EXPECT_DOUBLE_EQ(view.top(), area.top() - 10);
    EXPECT_DOUBLE_EQ(view.bottom(), area.bottom() + 20 + 10);
    EXPECT_DOUBLE_EQ(view.width, area.width);

    // An item adds another 160 at the top only; the bottom stays where it is without one.
    auto item = makeStep({{"radius", 225}, {"item", "skim"}});
    EXPECT_TRUE(item->itemIsAvailable);
    EXPECT_DOUBLE_EQ(item->getViewRect().top(), view.top() - 160);
    EXPECT_DOUBLE_EQ(item->getViewRect().bottom(), view.bottom());

    // A start step gets 30 more at the top and nothing at the bottom. Sideways it is as good as
    // unbounded, so only the order of magnitude of its edges is checked.
    StepData start("begin", Json{{"motion", "stop"}, {"px", 0}, {"py", 900}});
    Rect s = start.getViewRect();
    EXPECT_DOUBLE_EQ(s.top(), start.getAreaRect().top() - 30);
    EXPECT_DOUBLE_EQ(s.bottom(), start.getAreaRect().bottom());
    EXPECT_LT(s.left(), -1e100);
    EXPECT_GT(s.right(), 1e100);

    // On the screen x is shifted by 357 while y is not. Radius 225 is 150 high after flattening,
    // so the rectangle starts at x 232 and runs from 500 - 150 - 170 = 180 down to 680.
    item->update(0);
    Rect screen = item->getScreenViewSize();
    EXPECT_DOUBLE_EQ(screen.x, 357 + 100 - 225);
    EXPECT_DOUBLE_EQ(screen.top(), 500 - 150 - 10 - 160);
    EXPECT_DOUBLE_EQ(screen.bottom(), 500 + 150 + 30);
}

// Overlap is measured on the ground, where y counts 1.5 times. The near cylinder gives 50 + 30 -
// 70 = 10. The far one is 90 away with radii adding up to 80, and its overlap is 0, never
// negative.
TEST(StepDataTest, HitTestsByActorShape) {
    auto step = makeStep({{"px", 0}, {"py", 0}, {"radius", 50}});
    step->update(0);
    FakeCylinderActor near(70, 0, 30), far(0, 60, 30);
    EXPECT_TRUE(step->containsActor(near));
    EXPECT_DOUBLE_EQ(step->intersectActor(near), 10);
    EXPECT_FALSE(step->containsActor(far));  // 60 along y is 90 on the ground
    EXPECT_DOUBLE_EQ(step->intersectActor(far), 0);

    // For a rectangle the nearest point counts: its left edge at 40 reaches 10 into the radius of
    // 50, and moved to 60 it misses.
    FakeRectangularActor box(Rect{40, -10, 20, 20});
    EXPECT_TRUE(step->containsActor(box));
    EXPECT_DOUBLE_EQ(step->intersectActor(box), 10);
    box.area = Rect{60, -10, 20, 20};
    EXPECT_FALSE(step->containsActor(box));
    EXPECT_DOUBLE_EQ(step->intersectActor(box), 0);

    // An actor with neither a cylinder nor a rectangle shape is never hit, even where it would
    // overlap.
    FakeEffect plain("plain");
    EXPECT_FALSE(step->containsActor(plain));
    EXPECT_DOUBLE_EQ(step->intersectActor(plain), 0);
    // The rim itself belongs to the step; a hundredth beyond it does not.
    EXPECT_TRUE(step->contains(0, 50 / 1.5));
    EXPECT_FALSE(step->contains(0, 50 / 1.5 + 0.01));
}

// Values are converted on the way in: -2.7 is cut towards zero to -2, the string "4" becomes a
// number and 1 becomes true. Unknown keys are ignored, and missing ones keep defaults such as
// height 10.
TEST(StepDataTest, ConstructionCopiesFieldsAndRefusesUnknownTypes) {
    auto step = makeStep({{"uniqueId", -2.7}, {"id", "4"}, {"ghost", 1}, {"rotation", 0.5}, {"unknownKey", {1, 2}}});
    EXPECT_EQ(step->uniqueId, -2);
    EXPECT_EQ(step->id, 4);
    EXPECT_TRUE(step->ghost);
    EXPECT_DOUBLE_EQ(step->rotation, 0.5);
    EXPECT_DOUBLE_EQ(step->height, 10);
    EXPECT_FALSE(step->itemIsAvailable);

    // Returns the error text, or "(built)" when construction succeeds, so refusal and success can
    // be compared in the same way.
    auto message = [](const std::string& type) {
        try {
            StepData s(type);
        } catch (const platform::Error& e) {
            return e.message();
        }
        return std::string("(built)");
    };
    EXPECT_EQ(message("goal"), "無効なtype(goal)が指定されました");
    // Type names are case-sensitive.
    EXPECT_EQ(message("Normal"), "無効なtype(Normal)が指定されました");
    EXPECT_EQ(message("decoration"), "(built)");
    StepData cloud("cloud");
    EXPECT_EQ(cloud.uniqueId, -1);
    EXPECT_FALSE(cloud.item.has_value());
}

// A behaviour with states, as the switches have.
class SwitchLike : public StepBehaviorBase {
public:
    using StepBehaviorBase::StepBehaviorBase;
    std::string typeName() const override { return "switch"; }
    // Asks for the change from inside the step's own update, to show when such a request is
    // applied.
    void onUpdate() override {
        if (flipInUpdate) step->changeState("flipped");
    }
    // Records each notice, with "!" added for an immediate one, so a test can check both the order
    // and the flag.
    void onStepChangeState(const std::string& state, IStepView&, IStepReflex&, bool immediate) override {
        told.push_back(state + (immediate ? "!" : ""));
    }
    bool flipInUpdate = false;
    std::vector<std::string> told;

protected:
    // Only names in this list are accepted when a saved state is loaded.
    std::vector<std::string> knownStates() const override { return {"off", "on", "flipped"}; }
};

class StepStateTest : public ::testing::Test {
protected:
    StepStateTest()
        : guard("switch", [](StepData& s, const Json*) { return std::make_unique<SwitchLike>(s); }),
          step("switch", Json{{"px", 0}, {"py", 0}, {"radius", 40}}) {
        // The manager owns the view, and the fixture keeps a plain pointer to it. The cast gives
        // null if no view of this kind was bound to the step.
        body.manager.addObject(std::make_unique<FakeStepView>(step));
        view = dynamic_cast<FakeStepView*>(step.view());
    }
    // The unchecked cast holds only because guard makes the factory build a SwitchLike for this
    // type.
    SwitchLike& behavior() { return static_cast<SwitchLike&>(step.behavior()); }

    ScopedLevelMedia media;
    // Must stay declared before step: members are built in this order, and the step's constructor
    // asks the factory for its behaviour.
    StepBehaviorFactory::Override guard;
    FakeGameBody body;
    StepData step;
    FakeStepView* view = nullptr;
};

// changeState without the immediate flag only stores a request, and a later one overwrites it. The
// update applies what is stored and clears it, so "on" is never reported and the second update
// reports nothing.
TEST_F(StepStateTest, DeferredChangesTakeEffectAtTheNextUpdateLastRequestWinning) {
    ASSERT_NE(view, nullptr);
    step.changeState("on");
    step.changeState("off");
    EXPECT_FALSE(step.currentState().has_value());
    step.update(0);
    EXPECT_EQ(step.currentState(), std::optional<std::string>("off"));
    EXPECT_EQ(view->stateChanges, (std::vector<std::string>{"off"}));
    EXPECT_EQ(behavior().told, (std::vector<std::string>{"off"}));  // always the non-immediate flag
    step.update(1);
    EXPECT_EQ(view->stateChanges.size(), 1u);
}

// Asking for the state the step already has returns early without touching the stored request, so
// "off" still wins at the update.
TEST_F(StepStateTest, ARequestForTheCurrentStateLeavesAPendingOneAlone) {
    step.changeState("on", true);
    step.changeState("off");
    step.changeState("on");
    step.update(0);
    EXPECT_EQ(step.currentState(), std::optional<std::string>("off"));
    step.changeState("off", true);  // same state: nothing at all
    // The third argument forces the change through although the state is the same, which is why
    // the view hears "off" twice.
    step.changeState("off", true, true);
    EXPECT_EQ(view->stateChanges, (std::vector<std::string>{"on", "off", "off"}));
}

// Were the stored "on" kept, the following update would undo the immediate "off".
TEST_F(StepStateTest, AnImmediateChangeDropsThePendingOne) {
    step.changeState("on");
    step.changeState("off", true);
    EXPECT_EQ(step.currentState(), std::optional<std::string>("off"));
    step.update(0);
    EXPECT_EQ(step.currentState(), std::optional<std::string>("off"));
    EXPECT_EQ(view->stateChanges, (std::vector<std::string>{"off"}));
}

// The update calls onUpdate first and applies the stored request afterwards, so the change does
// not wait another frame.
TEST_F(StepStateTest, AChangeAskedInsideOnUpdateTakesEffectInThatUpdate) {
    behavior().flipInUpdate = true;
    step.update(0);
    EXPECT_EQ(step.currentState(), std::optional<std::string>("flipped"));
    EXPECT_EQ(view->stateChanges, (std::vector<std::string>{"flipped"}));
}

// The save is an empty object until a state is set. On loading, a missing key, an unknown name and
// a value that is not a string all leave the state unset.
TEST_F(StepStateTest, SavedStatusHoldsTheStateAndOnlyKnownStatesComeBack) {
    EXPECT_EQ(step.behavior().getDataOnSave(), Json::object());
    step.changeState("on", true);
    EXPECT_EQ(step.behavior().getDataOnSave(), (Json{{"SAVE_state", "on"}}));

    StepData restored("switch", Json{{"px", 0}, {"py", 0}});
    restored.behavior().setDataOnLoad(Json::object());
    EXPECT_FALSE(restored.currentState().has_value());
    restored.behavior().setDataOnLoad(Json{{"SAVE_state", "exploded"}});
    EXPECT_FALSE(restored.currentState().has_value());
    restored.behavior().setDataOnLoad(Json{{"SAVE_state", 1}});
    EXPECT_FALSE(restored.currentState().has_value());
    restored.behavior().setDataOnLoad(Json{{"SAVE_state", "on"}});
    // Loading sets the state at once, without a stored request and without needing a view.
    EXPECT_EQ(restored.currentState(), std::optional<std::string>("on"));
    EXPECT_FALSE(restored.pendingState().has_value());

    // A step without states takes back none.
    StepData plain("normal", Json{{"px", 0}, {"py", 0}});
    plain.behavior().setDataOnLoad(Json{{"SAVE_state", "on"}});
    EXPECT_FALSE(plain.currentState().has_value());
    EXPECT_EQ(plain.behavior().getDataOnSave(), Json::object());
}

// Without a view spawn does nothing: the step stays a ghost and no sound plays.
TEST_F(StepStateTest, SpawnNeedsAView) {
    StepData hidden("normal", Json{{"ghost", true}, {"radius", 80}});
    hidden.spawn();
    EXPECT_TRUE(hidden.ghost);
    EXPECT_TRUE(media->sounds.empty());
    step.ghost = true;
    step.spawn();
    EXPECT_FALSE(step.ghost);
    EXPECT_EQ(media->sounds, (std::vector<std::string>{"SE_GIMMICK_SPAWN"}));
    // unbind cuts the link on both sides: the step forgets its view, and the view no longer counts
    // as existing.
    step.unbind();
    EXPECT_EQ(step.view(), nullptr);
    EXPECT_FALSE(view->exists());
}

}  // namespace
