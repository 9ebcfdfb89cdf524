/*
 * Takes one TouchMirror through a series of mouse steps and compares the touches it reports,
 * written as text, after each step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/TouchMirror.h"

using namespace platform;
using P = RuntimeEvents::TouchPhase;

namespace {

// Writes each touch as "id:phase@x,y", separated by spaces, with the phase as its enum number and
// the coordinates cut to whole numbers.
std::string describe(const std::vector<RuntimeEvents::TouchData>& touches) {
    std::string s;
    for (const auto& t : touches)
        s += (s.empty() ? "" : " ") + std::to_string(t.id) + ":" + std::to_string(int(t.phase)) + "@" +
             std::to_string(int(t.x)) + "," + std::to_string(int(t.y));
    return s;
}

TEST(TouchMirrorTest, APressWithTheModifierAddsAFingerMirroredAboutTheCentreUntilTheMouseIsUp) {
    TouchMirror m;
    const int id = TouchMirror::MIRRORED_TOUCH_ID;
    struct Step {
        P phase;
        double x, y;
        bool modifier;
        std::string expected;
    };
    // On a 400 by 300 area the second finger is at (400 - x, 300 - y), so 100,50 gives 300,250.
    // The modifier counts only at Began: releasing it midway keeps the second finger, and pressing
    // it midway adds none.
    const std::vector<Step> steps = {
        {P::Hover, 10, 20, true, "0:3@10,20"},
        {P::Began, 100, 50, true, "0:0@100,50 " + std::to_string(id) + ":0@300,250"},
        {P::Moved, 120, 60, false, "0:1@120,60 " + std::to_string(id) + ":1@280,240"},
        {P::Ended, 130, 70, false, "0:2@130,70 " + std::to_string(id) + ":2@270,230"},
        {P::Began, 100, 50, false, "0:0@100,50"},
        {P::Moved, 110, 50, true, "0:1@110,50"},
        {P::Ended, 110, 50, true, "0:2@110,50"},
    };
    // The same mirror takes every step, so the order of the table matters.
    for (const auto& s : steps) EXPECT_EQ(describe(m.mouse(s.phase, s.x, s.y, s.modifier, 400, 300)), s.expected);
    EXPECT_FALSE(m.mirroring());
}

}  // namespace
