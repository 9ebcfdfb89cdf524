#include <gtest/gtest.h>

#include "input/TouchInput.h"

using rabbit::TouchInput;
using P = TouchInput::Point;
using Phase = TouchInput::Phase;

namespace {

struct Flags {
    bool down, press, release;
    bool operator==(const Flags&) const = default;
};
Flags flags(const TouchInput& t) { return {t.down(), t.press(), t.release()}; }

TEST(TouchInputTest, PressHeldReleaseAndUpEdges) {
    TouchInput t;
    EXPECT_EQ(flags(t), (Flags{false, false, false}));
    t.onTouch(Phase::Began, {10, 20}, {110, 120});
    EXPECT_EQ(flags(t), (Flags{false, false, false}));  // nothing until update
    t.update();
    EXPECT_EQ(flags(t), (Flags{true, true, false}));
    EXPECT_EQ(t.head(), (P{10, 20}));
    EXPECT_EQ(t.history(0), (P{10, 20}));
    EXPECT_EQ(t.history(5), (P{10, 20}));  // beyond the length: the oldest
    t.onTouch(Phase::Moved, {15, 25}, {115, 125});
    t.update();
    EXPECT_EQ(flags(t), (Flags{true, false, false}));
    EXPECT_EQ(t.history(0), (P{15, 25}));
    EXPECT_EQ(t.history(1), (P{10, 20}));
    EXPECT_EQ(t.head(), (P{10, 20}));
    t.onTouch(Phase::Ended, {15, 25}, {115, 125});
    t.update();
    EXPECT_EQ(flags(t), (Flags{false, false, true}));
    EXPECT_EQ(t.getHistoryLength(), 0u);  // emptied in the release update
    EXPECT_EQ(t.touch(), (P{15, 25}));  // keeps its value after the finger lifts
    t.update();
    EXPECT_EQ(flags(t), (Flags{false, false, false}));
}

TEST(TouchInputTest, AHeldTouchKeepsFiftyNinePointsNewestFirst) {
    TouchInput t;
    t.onTouch(Phase::Began, {0, 0}, {0, 0});
    for (int i = 0; i < 100; ++i) {
        t.onTouch(Phase::Moved, {double(i), 0}, {double(i), 0});
        t.update();
    }
    EXPECT_EQ(t.getHistoryLength(), 59u);
    EXPECT_EQ(t.history(0).x, 99);
    EXPECT_EQ(t.history(58).x, 41);
    EXPECT_EQ(t.history(1000).x, 41);
}

TEST(TouchInputTest, ATouchThatBeginsOnACancellerNeverCounts) {
    TouchInput t;
    int asked = 0;
    t.addCanceller([&](P screen) {
        ++asked;
        return screen.x > 100;  // the right part of the screen holds a button
    });
    t.addCanceller([&](P) {
        ADD_FAILURE() << "cancellers after the one that hit are not tried";
        return true;
    });
    t.onTouch(Phase::Began, {5, 6}, {150, 10});
    t.onTouch(Phase::Moved, {7, 8}, {160, 10});
    t.update();
    EXPECT_EQ(flags(t), (Flags{false, false, false}));
    EXPECT_EQ(t.head(), (P{5, 6}));  // the points still moved
    EXPECT_EQ(t.touch(), (P{7, 8}));
    t.onTouch(Phase::Ended, {7, 8}, {160, 10});
    t.update();
    EXPECT_EQ(flags(t), (Flags{false, false, false}));
    EXPECT_EQ(asked, 1);
}

TEST(TouchInputTest, TouchesBetweenTwoUpdates) {
    // Begins and ends between two updates: not seen at all.
    TouchInput quick;
    quick.onTouch(Phase::Began, {1, 1}, {1, 1});
    quick.onTouch(Phase::Ended, {1, 1}, {1, 1});
    quick.update();
    EXPECT_EQ(flags(quick), (Flags{false, false, false}));

    // Ends and a new one begins between the same two updates: still down, no edges.
    TouchInput t;
    t.onTouch(Phase::Began, {1, 1}, {1, 1});
    t.update();
    t.onTouch(Phase::Ended, {1, 1}, {1, 1});
    t.onTouch(Phase::Began, {9, 9}, {9, 9});
    t.update();
    EXPECT_EQ(flags(t), (Flags{true, false, false}));
    EXPECT_EQ(t.head(), (P{9, 9}));

    // A touch that begins right after a release update gives press in the next update.
    t.onTouch(Phase::Ended, {9, 9}, {9, 9});
    t.update();
    EXPECT_EQ(flags(t), (Flags{false, false, true}));
    t.onTouch(Phase::Began, {3, 3}, {3, 3});
    t.update();
    EXPECT_EQ(flags(t), (Flags{true, true, false}));
}

TEST(TouchInputTest, OtherPhasesAreIgnoredAndDisposeDropsEverything) {
    TouchInput t;
    t.onTouch(Phase::Other, {4, 4}, {4, 4});
    t.update();
    EXPECT_EQ(flags(t), (Flags{false, false, false}));
    EXPECT_EQ(t.touch(), (P{0, 0}));
    t.onTouch(Phase::Began, {4, 4}, {4, 4});
    t.update();
    t.dispose();
    EXPECT_EQ(t.getHistoryLength(), 0u);
    EXPECT_EQ(flags(t), (Flags{false, false, false}));
}

}  // namespace
