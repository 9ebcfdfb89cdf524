// The build cursor of the level data and the cached group rectangles.
#include <gtest/gtest.h>

#include "game/level/LevelData.h"
#include "game/level/StepData.h"
#include "platform/runtime/Error.h"
#include "support/level/PlayDoubles.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// Drives the level data by hand, as a level reader would: open a group, add steps, close it, then
// set the goal. Y grows downwards and building moves up from 960, so each closed group with a
// height lowers the cursor value. A step's height is its diameter divided by 1.5, which gives 40
// for a radius of 30. This helper returns the message of a platform error, or a fixed text when
// nothing was thrown; other exceptions pass through and fail the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::Error& e) {
        return e.message();
    }
    return "(no error)";
}

TEST(LevelDataTest, StartGroupAndCursor) {
    LevelData d;
    d.begin();
    ASSERT_EQ(d.sequence().size(), 1u);
    const StepData& start = *d.sequence()[0].steps()[0];
    EXPECT_EQ(start.uniqueId, 0);
    EXPECT_NEAR(start.py, 960 - 40.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(d.cursorY(), 900);
    // Overlapping moves the cursor back down by 80/3, from 900 to about 926.67.
    d.overlap();
    EXPECT_NEAR(d.cursorY(), 900 + 80.0 / 3, 1e-9);
}

TEST(LevelDataTest, ClosingAGroupMovesItUpByHalfItsHeight) {
    LevelData d;
    d.beginGroup();
    Json data = {{"radius", 30}, {"motion", "stop"}};
    StepData& s = d.addStep("normal", 5, 0, data);
    EXPECT_EQ(data["uniqueId"], 0);  // the caller's data keeps the keys
    EXPECT_EQ(data["px"], 5);
    d.endGroup();
    // The height is 40, so the centre settles at 940 and the cursor at the group's top, 920.
    EXPECT_DOUBLE_EQ(s.py, 960 - 20);
    EXPECT_DOUBLE_EQ(d.cursorY(), 960 - 40);
    EXPECT_DOUBLE_EQ(d.sequence()[0].getGroupRect().height, 40);

    // A group of empty rectangles moves neither its steps nor the cursor.
    d.beginGroup();
    Json zero = {{"radius", 0}};
    StepData& z = d.addStep("normal", 0, 0, zero);
    d.endGroup();
    EXPECT_DOUBLE_EQ(z.py, 920);
    EXPECT_DOUBLE_EQ(d.cursorY(), 920);
    EXPECT_DOUBLE_EQ(d.sequence()[1].getGroupRect().height, 0);
    EXPECT_EQ(z.uniqueId, 1);
}

TEST(LevelDataTest, GroupRectanglesAreCachedAndOnlyScrolled) {
    LevelData d;
    d.beginGroup();
    Json a = {{"radius", 30}};
    StepData& s = d.addStep("normal", 0, 0, a);
    d.endGroup();
    StepGroup& g = d.sequence()[0];
    Rect before = g.getGroupViewRect();
    s.radius = 300;  // a later change of size does not move the cached rectangles
    EXPECT_DOUBLE_EQ(g.getGroupRect().width, 60);
    EXPECT_DOUBLE_EQ(g.getGroupViewRect().height, before.height);
    g.scroll(10, -20);
    // The rectangle was computed from radius 30, so its width stays 60 and its left edge is -30
    // until the scroll subtracts 10.
    EXPECT_DOUBLE_EQ(g.getGroupRect().x, -40);
    EXPECT_DOUBLE_EQ(g.getGroupViewRect().y, before.y + 20);
    EXPECT_DOUBLE_EQ(s.px, -10);
}

TEST(LevelDataTest, MisusesOfTheCursorAreErrors) {
    LevelData d;
    Json data = Json::object();
    EXPECT_EQ(errorOf([&] { d.addStep("normal", 0, 0, data); }), "beginGroupを呼ばずにaddStepが呼ばれました");
    EXPECT_EQ(errorOf([&] { d.endGroup(); }), "beginGroupを呼ばすにendGroupが呼ばれました");
    d.beginGroup();
    EXPECT_EQ(errorOf([&] { d.beginGroup(); }), "beginGroupが多重に呼ばれました");
    EXPECT_EQ(errorOf([&] { d.setGoal(0, data); }), "endGroupを呼ばずにsetGoalが呼ばれました");
    // The refused calls left the first group open, so this closes it without an error. It holds no
    // steps, so the cursor is still at 960 when the gap of 50 is taken.
    d.endGroup();
    d.m(50);
    d.setGoal(-10, data);
    EXPECT_DOUBLE_EQ(d.goal()->py, 960 - 50 - 10);
}

}  // namespace
