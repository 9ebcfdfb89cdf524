// The item window's rabbit on the sample timeline: what follows each sequence, a request during
// the deprive sequence, the head following the touch during the observation, the hands by band,
// the stops, the reserved script, and its poses drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "animation/EatingRabbitAnimation.h"
#include "assets/AssetProvider.h"
#include "core/AppInfo.h"
#include "input/TouchInput.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/timeline/Timeline.h"
#include "platform/timeline/TimelineClip.h"
#include "platform/timeline/TimelinePlayer.h"
#include "support/kit/SampleGameGroup.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"

using namespace rabbit;
using R = EatingRabbitAnimation;
using H = EatingRabbitAnimation::HandsSequences;

namespace {

// The rabbit is declared last because it is built from the game group and the input, and members
// are destroyed in reverse order. The loop's clock is manual, so the tests move the rabbit on with
// their own advanceFrame() calls.
struct EatingRabbitAnimationTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::Snapshot snapshot{platform::Rectangle(0, 0, 714, 400), 0.5};  // before the pictures
    testsupport::SampleSystemGroup group{{"LOCALE"}};
    testsupport::SampleGameGroup game{{"REEL_ITEM_SHOP"}};
    TouchInput input;
    std::shared_ptr<R> rabbit = std::make_shared<R>(game.provider()->getReelTimeline("REEL_ITEM_SHOP"), input);

    ~EatingRabbitAnimationTest() override {
        rabbit->dispose();
    }

    // The finger stays where it was put: later frames go on answering this point until another
    // call moves it.
    void touchAt(double x, double y) {
        input.onTouch(TouchInput::Phase::Began, {x, y}, {x, y});
        input.update();
    }
    int first(const char* sequence) const { return rabbit->getSequenceByName(sequence).first; }
    int last(const char* sequence) const { return rabbit->getSequenceByName(sequence).last; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rabbit->advanceFrame();
    }
    // Requests the sequence and steps onto its last frame, where its end script runs.
    void playThrough(const char* sequence) {
        // changeSequence() already stands on the first frame, so a sequence from frame 10 to 14
        // needs 4 steps. The end script runs within the last of them, so on return the rabbit may
        // already be in the following sequence.
        rabbit->changeSequence(sequence);
        frames(last(sequence) - first(sequence));
    }
};

// Each row plays one sequence to its end and looks at where the script left the clip. Loops name
// themselves as their successor, and CATCH is the one row that stops.
TEST_F(EatingRabbitAnimationTest, EachSequenceEndsAsItsScriptSays) {
    struct Case {
        const char* sequence;
        const char* then;  // the sequence whose first frame follows; null: the clip stops
    };
    const Case cases[] = {
        {R::NEUTRAL_1, R::NEUTRAL_1},       {R::NEUTRAL_2, R::NEUTRAL_1},           {R::NEUTRAL_3, R::NEUTRAL_1},
        {R::CHEW, R::CHEW_LOOP},            {R::CHEW_LOOP, R::CHEW_LOOP},           {R::DEPRIVE, R::NEUTRAL_1},
        {R::LOOK_SHOP_START, R::LOOK_SHOP_LOOP}, {R::LOOK_SHOP_LOOP, R::LOOK_SHOP_LOOP}, {R::LOOK_SHOP_END, R::NEUTRAL_1},
        {R::CATCH, nullptr},
    };
    // (The observation never plays by itself: while it is the sequence, the head follows the touch.)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        playThrough(c.sequence);
        if (c.then) {
            EXPECT_EQ(rabbit->currentFrame(), first(c.then));
            EXPECT_TRUE(rabbit->isPlaying());
        } else {
            EXPECT_EQ(rabbit->currentFrame(), last(c.sequence));
            EXPECT_FALSE(rabbit->isPlaying());
            // More advances must not move a stopped clip or run its end script into another
            // sequence.
            frames(5);
            EXPECT_EQ(rabbit->currentFrame(), last(c.sequence)) << "a stopped clip stays until the next request";
        }
    }
}

TEST_F(EatingRabbitAnimationTest, AJumpToASequencePlaysOnAcrossTheNextOneWhenNoScriptStopsIt) {
    // Without the timeline's own end scripts a sequence would run into the next: the base plays
    // the whole timeline from the jump.
    rabbit->changeSequence(R::NEUTRAL_2);
    // The jump lands on the first frame at once, without an advance, and three advances then move
    // exactly three frames.
    EXPECT_EQ(rabbit->currentFrame(), first(R::NEUTRAL_2));
    frames(3);
    EXPECT_EQ(rabbit->currentFrame(), first(R::NEUTRAL_2) + 3);
    EXPECT_THROW(rabbit->changeSequence("noSuchSequence"), platform::Error);
}

// Covers both ways out of DEPRIVE: a neutral request is kept as a reservation until the sequence
// ends, while NEUTRAL_3 takes over immediately and cancels that reservation.
TEST_F(EatingRabbitAnimationTest, NeutralDuringTheDepriveWaitsForItsEndButAnotherRequestJumpsAtOnce) {
    rabbit->changeSequence(R::DEPRIVE);
    frames(4);
    rabbit->changeSequence(R::NEUTRAL_1);
    EXPECT_EQ(rabbit->currentSequence(), R::DEPRIVE) << "nothing jumps";
    EXPECT_TRUE(rabbit->hasReservation());
    // Four frames were played before the request, so the remaining length is reduced by 4. Landing
    // exactly on NEUTRAL_1 shows that the request did not restart the sequence.
    frames(last(R::DEPRIVE) - first(R::DEPRIVE) - 4);
    EXPECT_EQ(rabbit->currentFrame(), first(R::NEUTRAL_1)) << "the deprive sequence finished first";
    EXPECT_FALSE(rabbit->hasReservation());

    rabbit->changeSequence(R::DEPRIVE);
    frames(4);
    rabbit->changeSequence(R::NEUTRAL_1);
    rabbit->changeSequence(R::NEUTRAL_3);
    EXPECT_EQ(rabbit->currentFrame(), first(R::NEUTRAL_3)) << "any other request jumps at once";
    EXPECT_FALSE(rabbit->hasReservation()) << "and drops the waiting one";
}

TEST_F(EatingRabbitAnimationTest, AReservedScriptRunsOnceAtTheNextEndInsteadOfTheSequencesOwn) {
    int runs = 0;
    rabbit->changeSequence(R::NEUTRAL_2);
    rabbit->reserveFrameScript([&] { ++runs; });
    // The different steps tell the outcomes apart: 1 would mean the first script ran, 11 both, and
    // 10 the second alone.
    rabbit->reserveFrameScript([&] { runs += 10; });  // replaces the first
    frames(last(R::NEUTRAL_2) - first(R::NEUTRAL_2));
    EXPECT_EQ(runs, 10);
    // NEUTRAL_2's own script would have jumped to NEUTRAL_1, so resting on the last frame shows it
    // was replaced.
    EXPECT_EQ(rabbit->currentFrame(), last(R::NEUTRAL_2)) << "the sequence's own script did not run";
    rabbit->changeSequence(R::NEUTRAL_2);
    rabbit->reserveFrameScript([&] { ++runs; });
    // A null script takes the reservation back. Had the closure stayed, runs would be 11 and the
    // clip would not have gone on to NEUTRAL_1.
    rabbit->reserveFrameScript(nullptr);
    frames(last(R::NEUTRAL_2) - first(R::NEUTRAL_2));
    EXPECT_EQ(runs, 10) << "cleared";
    EXPECT_EQ(rabbit->currentFrame(), first(R::NEUTRAL_1));
}

TEST_F(EatingRabbitAnimationTest, TheHeadFollowsTheTouchATenthOfTheWayAndSettlesJustShortOfIt) {
    const int o = first(R::OBSERVATION);
    struct Case {
        double x;
        int target;
        int lowest, highest;  // where it settles
    };
    // The settling ranges come from rounding. With the head 5 above its target, 0.9 * 5 + 0.5 is
    // 5, so it stays there; 4 below gives -3.1, which floors to -4 and stays too. From o + 100, a
    // target of o + 200 is therefore reached only to o + 196, and o + 50 only to o + 55.
    const Case cases[] = {
        {714, o + 200, o + 196, o + 200},  // above the start: up to 4 below
        {0, o, o, o + 5},                  // below: up to 5 above
        {357, o + 100, o + 100, o + 100},
        {-300, o, o, o + 5},               // outside the view: clamped
        {178.5, o + 50, o + 50, o + 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        touchAt(c.x, 200);
        playThrough(R::DETECT);
        EXPECT_EQ(rabbit->currentFrame(), o + 100) << "the observation starts in its middle";
        EXPECT_FALSE(rabbit->isPlaying());
        rabbit->advanceFrame();
        // Nine parts of the present frame and one of the target, rounded half up: a touch at 714
        // moves the head from o + 100 to o + 110, and one at 0 moves it to o + 90.
        const int expected = static_cast<int>(std::floor(((o + 100) * 9 + c.target) / 10.0 + 0.5));
        EXPECT_EQ(rabbit->currentFrame(), expected) << "one tenth of the way";
        // The distance shrinks by about a tenth per frame, so 200 frames are far more than a start
        // 100 frames away needs to come to rest.
        frames(200);
        EXPECT_GE(rabbit->currentFrame(), c.lowest);
        EXPECT_LE(rabbit->currentFrame(), c.highest);
        EXPECT_EQ(rabbit->currentSequence(), R::OBSERVATION);
    }
}

TEST_F(EatingRabbitAnimationTest, OnAWideScreenTheHeadMeasuresTheTouchFromTheViewsLeftEdge) {
    // The widest view reaches 123 units left of the design frame: its left edge looks fully
    // left, its middle straight ahead (at the rabbit), its right edge fully right.
    AppInfo::currentView = AppInfo::View{-123, 0, 960, 1280};
    const int o = first(R::OBSERVATION);
    // Targets follow (x + 123) / 960 * 200: at 117 that is 240 / 960, a quarter, hence o + 50, and
    // at 837 it is the full 200. Measured from 0 instead, 117 would give another target.
    const std::pair<double, int> cases[] = {{-123, o}, {117, o + 50}, {357, o + 100}, {837, o + 200}};
    for (auto [x, target] : cases) {
        SCOPED_TRACE(x);
        touchAt(x, 200);
        playThrough(R::DETECT);
        rabbit->advanceFrame();
        EXPECT_EQ(rabbit->currentFrame(), static_cast<int>(std::floor(((o + 100) * 9 + target) / 10.0 + 0.5)));
    }
}

// Pairs a touch height with the sequence the hands are in and checks what a single advance makes
// of it. From UP_LOOP, 300 sends the hands down, 800 keeps them and 1000 takes them to
// MAX_UP_LOOP. BRING_UP and BRING_DOWN are moves under way: a low touch does not break off
// BRING_UP, yet the hands-up mark is already false.
TEST_F(EatingRabbitAnimationTest, TheHandsAnswerTheTouchsHeightByBandAndTheirSequence) {
    playThrough(R::DETECT);
    rabbit->advanceFrame();
    auto hands = rabbit->handsClip();
    ASSERT_NE(hands, nullptr) << "taken on the first advance";
    struct Case {
        double y;
        const char* now;
        const char* then;
        bool up;
    };
    const Case cases[] = {
        {300, H::DOWN_LOOP, H::DOWN_LOOP, false},   {300, H::BRING_UP, H::BRING_UP, false},
        {300, H::UP_LOOP, H::BRING_DOWN, false},    {300, H::MAX_UP_LOOP, H::BRING_DOWN, false},
        {300, H::BRING_DOWN, H::BRING_DOWN, false}, {640, H::DOWN_LOOP, H::BRING_UP, true},
        {700, H::BRING_UP, H::BRING_UP, true},      {800, H::UP_LOOP, H::UP_LOOP, true},
        {800, H::MAX_UP_LOOP, H::UP_LOOP, true},    {880, H::BRING_DOWN, H::BRING_UP, true},
        {896, H::DOWN_LOOP, H::BRING_UP, true},     {1000, H::BRING_UP, H::BRING_UP, true},
        {1000, H::UP_LOOP, H::MAX_UP_LOOP, true},   {1280, H::MAX_UP_LOOP, H::MAX_UP_LOOP, true},
        {1200, H::BRING_DOWN, H::BRING_UP, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + " " + c.now);
        rabbit->changeSequence(R::OBSERVATION);  // clears the hands-up mark
        // Placing the hands directly in the row's sequence makes the rows independent of each
        // other's order.
        hands->gotoAndPlay(c.now);
        // At x 357 the target is the frame the observation starts on, so the head has no reason to
        // turn and the height alone matters.
        touchAt(357, c.y);
        rabbit->advanceFrame();
        EXPECT_EQ(hands->currentSequence(), c.then);
        EXPECT_EQ(rabbit->isHandsUpInObservation(), c.up);
    }
}

TEST_F(EatingRabbitAnimationTest, HandsUpCountsOnlyDuringTheObservation) {
    playThrough(R::DETECT);
    touchAt(357, 1100);
    frames(3);
    EXPECT_TRUE(rabbit->isHandsUpInObservation());
    rabbit->changeSequence(R::CATCH);
    EXPECT_FALSE(rabbit->isHandsUpInObservation()) << "the hands went up, but the observation is over";
    playThrough(R::DETECT);
    // The finger is still at 1100, but no frame has been advanced since the new observation began,
    // so the mark has not been raised again.
    EXPECT_FALSE(rabbit->isHandsUpInObservation()) << "a new observation starts with the hands down";
}

// Draws six poses side by side in one picture. The fixture's rabbit is driven from pose to pose
// without a reset, and a new rabbit copies its sequence, frame and hands each time, because one
// object cannot stand in six places.
TEST_F(EatingRabbitAnimationTest, ThePoses) {
    struct Pose {
        const char* name;
        std::function<void()> reach;
    };
    const Pose poses[] = {
        {"neutral", [] {}},
        {"observe-left-hands-up",
         [&] {
             touchAt(0, 1100);
             playThrough(R::DETECT);
             // Sixty frames bring the head from the middle to rest near the left end.
             frames(60);
             // The hands run on the player's clock: let them rise.
             platform::TimelinePlayer::instance().advanceTime(0.4);
         }},
        {"catch", [&] { playThrough(R::CATCH); }},
        {"chew", [&] { playThrough(R::CHEW); }},
        {"deprive", [&] {
             // This pose is taken in mid-sequence: playing DEPRIVE through would land on NEUTRAL_1
             // and show the wrong picture.
             rabbit->changeSequence(R::DEPRIVE);
             frames(15);
         }},
        {"look-shop", [&] { playThrough(R::LOOK_SHOP_START); }},
    };
    auto holder = std::make_shared<platform::Sprite>();
    std::vector<std::shared_ptr<R>> shown;
    for (std::size_t i = 0; i < std::size(poses); ++i) {
        poses[i].reach();
        // Each pose on a rabbit of its own, left to right.
        auto r = std::make_shared<R>(game.provider()->getReelTimeline("REEL_ITEM_SHOP"), input);
        // The first pose requests nothing, so the sequence name can still be empty; NEUTRAL_1
        // stands in for it.
        r->changeSequence(rabbit->currentSequence().empty() ? R::NEUTRAL_1 : rabbit->currentSequence());
        r->clip().gotoAndStop(rabbit->currentFrame());
        // A rabbit takes its hands clip on its first advance, so this has to come before the
        // hands' frame is copied.
        r->advanceFrame();
        if (auto h = rabbit->handsClip(); h && r->handsClip()) r->handsClip()->gotoAndStop(h->currentFrame());
        r->setScale(0.45);
        // Steps of 119 put the six rabbits at x 60 to 655, inside the snapshot's width of 714.
        r->setPosition(60 + 119 * double(i), 390);
        holder->addChild(r);
        shown.push_back(r);
    }
    auto picture = snapshot.take(*holder, "eating-rabbit-poses.png");
    // Compares two points in the same column, one at the rabbit's height and one near the top
    // edge; equal colours would mean that nothing was drawn there.
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_NE(snapshot.at(picture, 60 + 119 * double(i), 300), snapshot.at(picture, 60 + 119 * double(i), 20))
            << poses[i].name << ": the rabbit is drawn";
    // The fixture's destructor disposes its own rabbit only, so the copies are disposed here.
    for (auto& r : shown) r->dispose();
}

}  // namespace
