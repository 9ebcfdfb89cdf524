// The title rabbit's gesture input: the tap window of 18 frame updates, taps only on the part the
// press began on, a second finger ending the tap, pinches only between two two-finger notices and
// only on the rabbit, swipes of more than 40 units in a frame, once per press and only on the
// rabbit, releases that go out alone, and hit tests that ignore where the scenery has slid.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "platform/display/Sprite.h"
#include "platform/runtime/EventLoop.h"
#include "scene/title/rabbit/ITitleInputManagerListener.h"
#include "scene/title/rabbit/IStepLayerPosition.h"
#include "scene/title/rabbit/TitleInputHolder.h"
#include "scene/title/rabbit/TitleInputManager.h"
#include "support/title/TitleRabbitRig.h"

using namespace rabbit;
using platform::TouchPhase;

namespace {

// Keeps every callback as a string in the order it arrived, so one comparison checks which calls
// came, how many and in what order. The swipe's angle is kept apart, because the list holds names
// only.
struct Recorder : ITitleInputManagerListener {
    std::vector<std::string> calls;
    double angle = 0;
    void normalTapHandler(const std::string& area) override { calls.push_back("tap:" + area); }
    void downHandler(TitleInputHolder&) override { calls.push_back("down"); }
    void upHandler() override { calls.push_back("up"); }
    void swipeHandler(TitleInputHolder&, double a) override {
        calls.push_back("swipe");
        angle = a;
    }
    void pinchInHandler() override { calls.push_back("pinchIn"); }
    void pinchOutHandler() override { calls.push_back("pinchOut"); }
};

struct StepLayer : IStepLayerPosition {
    double x = 0;
    double getStepLayerX() const override { return x; }
};

struct TitleInputManagerTest : ::testing::Test {
    // Members are built in the order they are declared: `layer` and `step` have to stand before
    // `input`, whose constructor takes both.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    std::shared_ptr<platform::Sprite> layer = std::make_shared<platform::Sprite>();
    StepLayer step;
    TitleInputManager input{layer, step};
    std::shared_ptr<Recorder> listener = std::make_shared<Recorder>();

    TitleInputManagerTest() {
        input.setListener(listener);
        // Two parts side by side on a 200 × 200 rabbit.
        HitBounds base{{0, 0, 200, 200}, "hit_base"};
        // The base comes last in the list, and the tests rely on that order: a press at (150, 20)
        // is expected to list hit_body before hit_base, with hit_body as the main part.
        input.setHitBoundsList({{{0, 0, 100, 100}, "hit_head"}, {{100, 0, 100, 100}, "hit_body"}, base}, base);
    }
    struct Finger {
        TouchPhase phase;
        double x, y;
    };
    void send(const std::vector<Finger>& fingers) {
        std::vector<testsupport::TitleRabbitRig::Finger> list;
        // The size is read before the push, so the fingers of one notice are numbered 0, 1, 2 by
        // their place in the list, not by which finger they were in an earlier notice.
        for (const auto& f : fingers) list.push_back({static_cast<int>(list.size()), f.phase, f.x, f.y});
        // The scenery's current offset goes along with the fingers, so the tests can give
        // positions on the rabbit whatever `step.x` is.
        testsupport::TitleRabbitRig::send(layer, step.x, list);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) input.update();
    }
    // Hands over the calls recorded since the last take and leaves the list empty, so each
    // expectation covers its own step only.
    std::vector<std::string> take() { return std::exchange(listener->calls, {}); }
};

TEST_F(TitleInputManagerTest, APressIsATapOnlyWhenReleasedWithin18FrameUpdatesOnThePartItBeganOn) {
    struct Case {
        int frames;
        double releaseX;
        std::vector<std::string> calls;
    };
    // Updates 18 and 19 stand on either side of the window's end. The last two rows are well
    // inside the window, so only the place of the release can stop their tap.
    const Case cases[] = {
        {0, 50, {"down", "tap:hit_head", "up"}},
        {18, 50, {"down", "tap:hit_head", "up"}},
        {19, 50, {"down", "up"}},
        {5, 150, {"down", "up"}},  // released over the body
        {5, 250, {"down", "up"}},  // released off the rabbit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        send({{TouchPhase::Began, 50, 50}});
        frames(c.frames);
        send({{TouchPhase::Ended, c.releaseX, 50}});
        EXPECT_EQ(take(), c.calls);
        // The same manager serves all the cases, so a press left open here would spoil the next
        // one.
        EXPECT_FALSE(input.getInputHolder().isDown());
        EXPECT_FALSE(input.getInputHolder().mainArea().has_value());
    }
}

TEST_F(TitleInputManagerTest, APressRecordsEveryPartUnderItAndTheFirstAsItsMainPart) {
    // Two kinds of "no part" are told apart: an empty string before the first press, and no value
    // after a release or a press beside the rabbit.
    EXPECT_EQ(input.getInputHolder().mainArea(), std::string()) << "before any press";
    send({{TouchPhase::Began, 150, 20}});
    const auto& h = input.getInputHolder();
    EXPECT_EQ(h.mainArea(), std::string("hit_body"));
    EXPECT_EQ(h.areaList(), (std::vector<std::string>{"hit_body", "hit_base"}));
    EXPECT_TRUE(h.isArea("hit_base"));
    EXPECT_FALSE(h.isArea("hit_head"));
    send({{TouchPhase::Ended, 150, 20}});
    send({{TouchPhase::Began, 100, 100}});  // right and bottom edges are outside the head
    // The body begins at x = 100, but its bottom edge at y = 100 is outside as well, which leaves
    // the base alone.
    EXPECT_EQ(input.getInputHolder().areaList(), (std::vector<std::string>{"hit_base"}));
    send({{TouchPhase::Ended, 100, 100}});
    send({{TouchPhase::Began, 300, 300}});
    EXPECT_FALSE(input.getInputHolder().mainArea().has_value()) << "a press on no part";
    // The last press hits no part and is still reported as "down".
    EXPECT_EQ(take(), (std::vector<std::string>{"down", "tap:hit_body", "up", "down", "tap:hit_base", "up", "down"}));
}

TEST_F(TitleInputManagerTest, ASecondFingerEndsTheTapWait) {
    send({{TouchPhase::Began, 50, 50}});
    send({{TouchPhase::Moved, 50, 50}, {TouchPhase::Began, 60, 60}});
    // No frame update has run yet, so it is the second finger that ended the wait, not the time.
    // The release below is on the head and would otherwise be a tap.
    EXPECT_FALSE(input.getInputHolder().tapWait());
    send({{TouchPhase::Ended, 50, 50}});
    EXPECT_EQ(take(), (std::vector<std::string>{"down", "up"}));
}

TEST_F(TitleInputManagerTest, APinchIsAChangeOfMoreThan50UnitsBetweenTwoTwoFingerNotices) {
    struct Case {
        const char* what;
        double fromGap, toGap;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"closing by 51", 120, 69, {"pinchIn"}},
        {"closing by 50", 120, 70, {}},
        {"opening by 51", 60, 111, {"pinchOut"}},
        {"opening by 50", 60, 110, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Around the rabbit's middle, so that the midpoint lies on it.
        send({{TouchPhase::Began, 100 - c.fromGap / 2, 100}, {TouchPhase::Began, 100 + c.fromGap / 2, 100}});
        EXPECT_TRUE(input.getInputHolder().getIsPinch());
        EXPECT_EQ(take(), std::vector<std::string>{}) << "the first notice only sets the length";
        // With gaps of 120 and 69 the fingers go from 40 and 160 to 65.5 and 134.5, a change of
        // 51. All these halves are exact in a double, so rounding cannot tip the cases of exactly
        // 50.
        send({{TouchPhase::Moved, 100 - c.toGap / 2, 100}, {TouchPhase::Moved, 100 + c.toGap / 2, 100}});
        EXPECT_EQ(take(), c.calls);
        send({{TouchPhase::Ended, 100, 100}});
        EXPECT_FALSE(input.getInputHolder().getIsPinch()) << "a single finger ends the pinch";
        // Drops whatever the closing release recorded, so the next case starts with an empty list.
        take();
    }
}

TEST_F(TitleInputManagerTest, TwoFingersWhoseMidpointIsOffTheRabbitStartNoPinch) {
    send({{TouchPhase::Began, 250, 100}, {TouchPhase::Began, 400, 100}});
    EXPECT_FALSE(input.getInputHolder().getIsPinch());
    // The gap shrinks from 150 to 10, far more than a pinch needs, but the midpoint is at x = 305,
    // still off the rabbit.
    send({{TouchPhase::Moved, 300, 100}, {TouchPhase::Moved, 310, 100}});
    EXPECT_FALSE(input.getInputHolder().getIsPinch());
    EXPECT_EQ(take(), std::vector<std::string>{});
    // A single finger in between: the next two-finger notice is a first one again.
    send({{TouchPhase::Began, 60, 100}, {TouchPhase::Began, 140, 100}});
    send({{TouchPhase::Moved, 60, 100}});
    // The gap was 80 before the single finger and is 10 now. Measured against that old length, the
    // change of 70 would be a pinch.
    send({{TouchPhase::Moved, 95, 100}, {TouchPhase::Moved, 105, 100}});
    EXPECT_EQ(take(), std::vector<std::string>{}) << "the single-finger notice ended the pinch";
}

TEST_F(TitleInputManagerTest, AReleaseBeforeTwoHeldFingersIsHandledAlone) {
    send({{TouchPhase::Began, 50, 50}});
    // The two held fingers have their midpoint at (105, 105), on the rabbit, so they would start a
    // pinch if this notice were not used up by the release.
    send({{TouchPhase::Ended, 50, 50}, {TouchPhase::Moved, 60, 60}, {TouchPhase::Moved, 150, 150}});
    EXPECT_EQ(take(), (std::vector<std::string>{"down", "tap:hit_head", "up"}));
    EXPECT_FALSE(input.getInputHolder().getIsPinch());
}

TEST_F(TitleInputManagerTest, ASwipeIsMoreThan40UnitsInOneFrameOnTheRabbitOncePerPress) {
    send({{TouchPhase::Began, 20, 20}});
    // One update after each notice makes every move the travel of a single frame.
    frames(1);
    send({{TouchPhase::Moved, 20 + 24, 20 + 32}});  // exactly 40
    frames(1);
    EXPECT_EQ(take(), std::vector<std::string>{"down"});
    // Only y leaves the rabbit: the move ends at (194, 202), and the base stops at 200.
    send({{TouchPhase::Moved, 44 + 150, 52 + 150}});  // fast, but ends off the rabbit
    frames(1);
    EXPECT_EQ(take(), std::vector<std::string>{});
    EXPECT_TRUE(input.getInputHolder().canSwipe()) << "the press keeps its swipe";
    send({{TouchPhase::Moved, 150, 100}});  // back onto the rabbit, fast and up-left
    frames(1);
    EXPECT_EQ(take(), std::vector<std::string>{"swipe"});
    // The angle is in radians and measured from the previous position, though that was off the
    // rabbit: (194, 202) to (150, 100) is (-44, -102). Measured from the press at (20, 20) it
    // would point the other way.
    EXPECT_NEAR(listener->angle, std::atan2(-102, -44), 1e-12);
    // About 112 units and on the rabbit, so only the swipe already spent holds this one back.
    send({{TouchPhase::Moved, 50, 50}});
    frames(1);
    EXPECT_EQ(take(), std::vector<std::string>{}) << "one swipe per press";
}

TEST_F(TitleInputManagerTest, HitTestsAreTheSameWhereverTheSceneryHasSlid) {
    for (double x : {0.0, -1500.0, -3400.0, 250.0}) {
        SCOPED_TRACE(x);
        step.x = x;
        send({{TouchPhase::Began, 150, 50}});
        EXPECT_EQ(input.getInputHolder().mainArea(), std::string("hit_body"));
        // The position is kept in the rabbit's own coordinates: 150 for every offset, without the
        // slide added.
        EXPECT_DOUBLE_EQ(input.getInputHolder().nowX(), 150);
        send({{TouchPhase::Ended, 150, 50}});
    }
}

}  // namespace
