// The title rabbit's states on the fixture timeline: the scene's moves between the title and the
// area select, taps and their achievement, petting after the tap window, swipes at the 20° limits,
// pinches, watching the area menu, the tail pull's lag and the jumps it gives, landings at the
// zone limits, the pick-up, three falls to the game over, the warp off the strip, sleep after the
// idle time and the wake-ups, the end of the rabbit, and a timeline that lacks what a state plays.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/runtime/Error.h"
#include "platform/timeline/TimelineClip.h"
#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AnimationStateCommonHolder.h"
#include "scene/title/rabbit/AreaSelectGenericMotion.h"
#include "scene/title/rabbit/AreaSelectLazyState.h"
#include "scene/title/rabbit/AreaSelectStayState.h"
#include "scene/title/rabbit/AreaSelectToTitleState.h"
#include "scene/title/rabbit/AreaTapState.h"
#include "scene/title/rabbit/ClampState.h"
#include "scene/title/rabbit/DropState.h"
#include "scene/title/rabbit/EdgeBackState.h"
#include "scene/title/rabbit/EdgeFrontState.h"
#include "scene/title/rabbit/GameOverState.h"
#include "scene/title/rabbit/LoopBackState.h"
#include "scene/title/rabbit/MissState.h"
#include "scene/title/rabbit/NullState.h"
#include "scene/title/rabbit/ObservationStartState.h"
#include "scene/title/rabbit/ObservationState.h"
#include "scene/title/rabbit/PettingState.h"
#include "scene/title/rabbit/PinchGenericMotion.h"
#include "scene/title/rabbit/SleepEndState.h"
#include "scene/title/rabbit/SleepProgressState.h"
#include "scene/title/rabbit/SleepState.h"
#include "scene/title/rabbit/SmileState.h"
#include "scene/title/rabbit/TailJumpState.h"
#include "scene/title/rabbit/TailPullState.h"
#include "scene/title/rabbit/TailStartState.h"
#include "scene/title/rabbit/TitleAnimationViewManager.h"
#include "scene/title/rabbit/TitleInputManager.h"
#include "scene/title/rabbit/TitleStayState.h"
#include "scene/title/rabbit/TitleToAreaSelectState.h"
#include "support/title/TitleRabbitRig.h"

using namespace rabbit;
using testsupport::TitleRabbitRig;
using Strings = std::vector<std::string>;

namespace {

// Most waits below take this as their cap, so a state that fails to end stops the loop there and
// shows up in the check that follows, rather than hanging the run.
constexpr int SEQUENCE = 10;  // the fixture's sequences, but for the scrubbed two

// Google Test builds a new fixture object for each test, so the rig and what it holds, such as the
// fall count, the sleep count and the reported achievements, start afresh in every TEST_F.
struct TitleAnimationStatesTest : ::testing::Test {
    TitleRabbitRig rig;

    TitleAnimationLogic& logic() { return rig.logic(); }
    TitleAnimationViewManager& view() { return logic().viewManager(); }
    std::string label() { return view().label(); }
    // The result is the empty string whenever the current state is not an AreaSelectGenericMotion.
    // The swipe cases rely on this: an expected motion of "" means that no motion was started.
    std::string motion() {
        auto* m = rig.state<AreaSelectGenericMotion>();
        return m ? m->label() : "";
    }
    // Puts the rabbit standing on the main step and then throws away the achievements reported so
    // far. Reading them empties the list, so a later check sees only what happened after this
    // call.
    void areaSelect() {
        logic().initializeAreaSelect();
        rig.achievements();
    }
    // The point is taken from the rabbit's present position, so the press still meets the part
    // after the rabbit has been moved. It goes down in one step with no frame run after it.
    void press(const char* part) {
        auto p = TitleRabbitRig::inside(part, view().getX(), view().getY());
        rig.press(p.x, p.y);
    }
    // Press and release follow each other with no frame between them, so the tap is well inside
    // the window that would otherwise turn a held head into petting.
    void tap(const char* part) {
        press(part);
        auto p = TitleRabbitRig::inside(part, view().getX(), view().getY());
        rig.release(p.x, p.y);
    }
    // Frames until the state is no longer of type T (at most `limit`); how many ran.
    template <class T> int framesWhile(int limit, const std::string& kind = "selectArea") {
        // The state is looked at before each frame, so the count is 0 if T is not current at the
        // start. A result equal to the limit does not tell whether T ended on the last frame or
        // still runs, hence the state checks after most calls.
        int n = 0;
        while (rig.state<T>() && n < limit) {
            rig.frames(1, kind);
            ++n;
        }
        return n;
    }
};

// The scene's kind, passed with each run of frames, drives these moves. "title" keeps the rabbit
// at x 360, "selectArea" alone sends it to x 1640, and "selectAreaIntro", where both places are
// shown, changes nothing.
TEST_F(TitleAnimationStatesTest, TheScenesStatesMoveTheRabbitBetweenItsTwoSteps) {
    logic().initializeTitle();
    ASSERT_TRUE(rig.state<TitleStayState>());
    EXPECT_EQ(label(), AnimationLabel::TITLE);
    EXPECT_DOUBLE_EQ(view().getX(), 360);
    EXPECT_DOUBLE_EQ(view().getY(), 1150);
    rig.frames(3, "title");
    EXPECT_TRUE(rig.state<TitleStayState>()) << "the title shown keeps it at the title";
    rig.frames(1, "selectAreaIntro");
    EXPECT_TRUE(rig.state<TitleStayState>()) << "both shown: no move";
    rig.frames(1, "selectArea");
    ASSERT_TRUE(rig.state<TitleToAreaSelectState>());
    EXPECT_EQ(label(), AnimationLabel::APPEARANCE);
    EXPECT_DOUBLE_EQ(view().getX(), 1640) << "its installation puts it on the main step";
    framesWhile<TitleToAreaSelectState>(SEQUENCE);
    ASSERT_TRUE(rig.state<AreaSelectStayState>());
    EXPECT_EQ(label(), AnimationLabel::NEUTRAL);

    rig.frames(1, "setting");
    EXPECT_TRUE(rig.state<AreaSelectStayState>()) << "the settings leave it standing";
    // The return from the settings comes as a direct notice and not through a frame's kind, so the
    // motion is already current before another frame has run.
    logic().settingToAreaSelectHandler();
    EXPECT_EQ(motion(), AnimationLabel::CONFIG_BACK);
    framesWhile<AreaSelectGenericMotion>(SEQUENCE);
    ASSERT_TRUE(rig.state<AreaSelectStayState>());

    // The rabbit is put at the title's x as soon as this state is installed. The frames that
    // follow carry "title", because "selectArea" would send a rabbit standing at the title back to
    // the main step.
    rig.frames(1, "titleTapped");
    ASSERT_TRUE(rig.state<AreaSelectToTitleState>());
    EXPECT_DOUBLE_EQ(view().getX(), 360);
    framesWhile<AreaSelectToTitleState>(SEQUENCE, "title");
    ASSERT_TRUE(rig.state<TitleStayState>());
    logic().titleTapHandler();
    ASSERT_TRUE(rig.state<SmileState>());
    logic().titleTapHandler();
    EXPECT_TRUE(rig.state<SmileState>()) << "a second tap finds the smile, which ignores it";
    // Twice the sequence length is more than the smile needs to play out, so a smile that looped
    // or handed over to standing would be caught by the two checks below.
    rig.frames(SEQUENCE * 2, "title");
    EXPECT_TRUE(rig.state<SmileState>());
    EXPECT_EQ(view().getCurrentFrame(), view().getReelClip()->getSequenceByName(AnimationLabel::TITLE_TAP)->last)
        << "held on its last frame";

    logic().initializeAreaSelect();
    rig.frames(1, "selectAreaDone");
    ASSERT_TRUE(rig.state<AreaTapState>());
    EXPECT_EQ(label(), AnimationLabel::JOY);
}

TEST_F(TitleAnimationStatesTest, TapsOnThePartsPlayTheirMotionsAndTheEarReportsItsAchievement) {
    struct Case {
        const char* part;
        const char* motion;
        Strings achievements;
    };
    // The parts are hit one by one from a fresh standing state. Only the ear expects an
    // achievement; the empty lists make sure that the other three report nothing.
    const Case cases[] = {
        {"hit_head", AnimationLabel::FACE_TAP, {}},
        {"hit_body", AnimationLabel::BELLY_TAP, {}},
        {"hit_ear", AnimationLabel::EAR_TAP, {"USAGI_TOUCH_EAR"}},
        {"hit_foot", AnimationLabel::FOOT_TAP, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        areaSelect();
        // These frames give the standing state a count above 0 before the tap. If that count were
        // carried through the motion, the sleep count would be larger than the new state's own
        // frame count in the check below.
        rig.frames(2);
        tap(c.part);
        EXPECT_EQ(motion(), c.motion);
        EXPECT_EQ(rig.achievements(), c.achievements);
        framesWhile<AreaSelectGenericMotion>(SEQUENCE);
        auto* stay = rig.state<AreaSelectStayState>();
        ASSERT_TRUE(stay);
        EXPECT_EQ(stay->sleepCountAssume(), stay->frameCount()) << "back standing with the sleep count from 0";
    }
    areaSelect();
    // Only the press is sent here, without a release. The tail reacts to the finger going down,
    // whereas the four parts above are checked after a full tap.
    press("hit_tail");
    EXPECT_TRUE(rig.state<TailStartState>()) << "the press on the tail leaves before any tap";
}

TEST_F(TitleAnimationStatesTest, HoldingTheHeadPastTheTapWindowStartsPettingOnThe19thUpdate) {
    areaSelect();
    press("hit_head");
    // The press is followed by 18 updates that leave the rabbit standing, and the next one starts
    // the petting. Checking both sides pins the window exactly, so a change by one frame in either
    // direction fails.
    rig.frames(18);
    EXPECT_TRUE(rig.state<AreaSelectStayState>());
    rig.frames(1);
    ASSERT_TRUE(rig.state<PettingState>());
    // The finger goes to x 1700, 60 to the right of the rabbit's 1640. A lean to that side shows
    // as a negative c in the option matrix.
    rig.move(1700, 1030);
    rig.frames(1);
    EXPECT_LT(view().optionMatrix().c, 0) << "it leans after the stroking finger";
    auto s = logic().state();
    // Angle 0 is a right swipe for a standing rabbit and would report USAGI_TURN. Both the
    // unchanged state and the empty achievement list below show that the petting state drops it.
    s->swipeHandler(view().getInputHolder(), 0);
    EXPECT_TRUE(rig.state<PettingState>()) << "no swipes while petted";
    EXPECT_EQ(rig.achievements(), Strings{});
    rig.release(1700, 1030);
    EXPECT_EQ(motion(), AnimationLabel::PETTING_END);
    EXPECT_TRUE(view().optionMatrix().isIdentity()) << "the lean ends with the petting";

    areaSelect();
    press("hit_head");
    // Finger 0 stays near the head while finger 1 comes down far from the rabbit. One frame is
    // then enough for the petting, instead of the 19 updates that a single held finger needs.
    rig.touches({{0, platform::TouchPhase::Moved, 1640, 1025}, {1, platform::TouchPhase::Began, 1500, 400}});
    rig.frames(1);
    EXPECT_TRUE(rig.state<PettingState>()) << "a second finger starts it at the next frame";
}

TEST_F(TitleAnimationStatesTest, SwipesCountWithinOpen20DegreeBandsAroundTheAxes) {
    // The band is 20° on either side of an axis, in radians. Adding or taking away e puts an angle
    // just inside the open limit, while the rows at the limit itself must be ignored.
    constexpr double r = 20 * std::numbers::pi / 180, pi = std::numbers::pi, e = 1e-9;
    struct Case {
        double angle;
        const char* motion;  // "" ignored
        bool turn;
    };
    // Angles grow downwards on the screen, so -pi/2 is up and pi/2 is down. Left lies where the
    // range wraps, so it is tried at both pi and -pi. Between the bands nothing counts: pi/4, or
    // 45°, is beyond the right band's 20° and short of the down band's 70°.
    const Case cases[] = {
        {0, AnimationLabel::RIGHT_SWIPE, true},       {r - e, AnimationLabel::RIGHT_SWIPE, true},
        {-r + e, AnimationLabel::RIGHT_SWIPE, true},  {r, "", false},
        {-r, "", false},                              {pi, AnimationLabel::LEFT_SWIPE, true},
        {-pi, AnimationLabel::LEFT_SWIPE, true},      {pi - r + e, AnimationLabel::LEFT_SWIPE, true},
        {-pi + r - e, AnimationLabel::LEFT_SWIPE, true}, {pi - r, "", false},
        {-pi / 2, AnimationLabel::UP_SWIPE, false},   {-pi / 2 - r + e, AnimationLabel::UP_SWIPE, false},
        {-pi / 2 + r, "", false},                     {pi / 2, AnimationLabel::DOWN_SWIPE, false},
        {pi / 2 + r - e, AnimationLabel::DOWN_SWIPE, false}, {pi / 2 - r, "", false},
        {pi / 4, "", false},                          {-3 * pi / 4, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        areaSelect();
        // The handler is called directly with the angle, so these rows check only the choice by
        // angle. The case after the loop makes a swipe from real finger movement.
        auto s = logic().state();
        s->swipeHandler(view().getInputHolder(), c.angle);
        EXPECT_EQ(motion(), c.motion);
        EXPECT_EQ(rig.achievements(), c.turn ? Strings{"USAGI_TURN"} : Strings{});
    }
    // A swipe made with the finger during a tap motion starts the swipe's motion at once.
    areaSelect();
    tap("hit_body");
    auto p = TitleRabbitRig::inside("hit_body");
    rig.press(p.x, p.y);
    rig.frames(1);
    // The move of 45 across and 5 down has an angle of about 6.3°, inside the 20° band to the
    // right. The body tap before it reports nothing, so USAGI_TURN is the only achievement
    // expected.
    rig.move(p.x + 45, p.y + 5);
    rig.frames(1);
    EXPECT_EQ(motion(), AnimationLabel::RIGHT_SWIPE);
    EXPECT_EQ(rig.achievements(), Strings{"USAGI_TURN"}) << "every left or right swipe reports again";
}

TEST_F(TitleAnimationStatesTest, PinchesPlayTheirMotionsWhichAFurtherPinchDoesNotRestart) {
    areaSelect();
    // The fingers start 80 apart and end 280 apart, which counts as a pinch out. Bringing them
    // back to 80 is a movement the other way, yet the same state object must still be current
    // afterwards.
    rig.touches({{0, platform::TouchPhase::Began, 1600, 1050}, {1, platform::TouchPhase::Began, 1680, 1050}});
    rig.touches({{0, platform::TouchPhase::Moved, 1500, 1050}, {1, platform::TouchPhase::Moved, 1780, 1050}});
    EXPECT_TRUE(rig.state<PinchGenericMotion>());
    EXPECT_EQ(label(), AnimationLabel::PINCH_OUT);
    auto first = logic().state();
    rig.touches({{0, platform::TouchPhase::Moved, 1600, 1050}, {1, platform::TouchPhase::Moved, 1680, 1050}});
    EXPECT_EQ(logic().state(), first) << "no restart";

    // During the joy the pinch plays, and the joy comes back as soon as the motion has ended.
    areaSelect();
    rig.frames(1, "selectAreaDone");
    ASSERT_TRUE(rig.state<AreaTapState>());
    auto s = logic().state();
    s->pinchInHandler();
    EXPECT_EQ(label(), AnimationLabel::PINCH_IN);
    // The frames keep saying "selectAreaDone", since that kind is what brings the joy. The further
    // frame after the motion's end lets the state that follows the pinch see it and change.
    framesWhile<PinchGenericMotion>(SEQUENCE, "selectAreaDone");
    rig.frames(1, "selectAreaDone");
    EXPECT_TRUE(rig.state<AreaTapState>());
}

TEST_F(TitleAnimationStatesTest, TheRabbitWatchesTheAreaMenuWhileItIsDragged) {
    areaSelect();
    // The press comes before the menu's notice because the watching is measured from the point
    // where the finger went down. With the press at x 400, a finger at x 600 is 200 units away.
    rig.press(400, 500);  // the finger on the menu
    rig.areaMenu(TitleAnimationLogic::AREA_MENU_BEGAN);
    EXPECT_TRUE(logic().commonHolder().isAreaMenuTouch);
    rig.frames(1);
    ASSERT_TRUE(rig.state<ObservationStartState>());
    framesWhile<ObservationStartState>(SEQUENCE);
    ASSERT_TRUE(rig.state<ObservationState>());
    // Shown from the frame after the sequence's first.
    int base = view().getReelClip()->getSequenceByName(AnimationLabel::OBSERVATION)->first + 1;
    rig.frames(1);
    EXPECT_EQ(view().getCurrentFrame(), base + 99) << "the finger at the press point: the middle frame";
    rig.move(600, 500);  // 200 units: a full turn
    rig.frames(1);
    // The rate goes a tenth of the remaining way to its goal in each frame, here from 0 towards 1,
    // giving 0.1. Of the 99 frames on either side of the middle that makes 9.9, shown as frame 10.
    EXPECT_NEAR(rig.state<ObservationState>()->rate(), 0.1, 1e-12);
    EXPECT_EQ(view().getCurrentFrame(), base + 99 + 10);
    // After 61 frames in all about 0.9^61, or 0.0016, of the way is left. That is less than a
    // fifth of one frame, so the last frame of the range is already shown.
    rig.frames(60);
    EXPECT_EQ(view().getCurrentFrame(), base + 198);
    rig.areaMenu(TitleAnimationLogic::AREA_MENU_ENDED);
    EXPECT_FALSE(logic().commonHolder().isAreaMenuTouch);
    EXPECT_EQ(motion(), AnimationLabel::OBSERVATION_END);

    // A drag that began during a motion is caught by the stay state once the motion is over.
    areaSelect();
    tap("hit_foot");
    // The notice sets isAreaMenuTouch in the common holder, which outlives the single states. The
    // foot motion runs to its end undisturbed, and the standing state then finds the flag still
    // set.
    rig.areaMenu(TitleAnimationLogic::AREA_MENU_BEGAN);
    framesWhile<AreaSelectGenericMotion>(SEQUENCE);
    rig.frames(1);
    EXPECT_TRUE(rig.state<ObservationStartState>());
}

TEST_F(TitleAnimationStatesTest, TheTailPullFollowsTheDragWithALagAndAWeakPullLetsGo) {
    areaSelect();
    auto p = TitleRabbitRig::inside("hit_tail");
    rig.press(p.x, p.y);
    ASSERT_TRUE(rig.state<TailStartState>());
    framesWhile<TailStartState>(SEQUENCE);
    auto* pull = rig.state<TailPullState>();
    ASSERT_TRUE(pull);
    int base = view().getCurrentFrame();
    // A drag of 150 to the left asks for a full pull, and the rate closes 70% of the gap per
    // frame: 0.7, then 0.7 + 0.3 * 0.7 = 0.91. With 99 frames to move through, these show frames
    // 69 and 90 from the base.
    rig.move(p.x - 150, p.y);
    rig.frames(1);
    EXPECT_NEAR(rig.state<TailPullState>()->rate(), 0.7, 1e-12);
    EXPECT_EQ(view().getCurrentFrame(), base + 69);
    rig.frames(1);
    EXPECT_NEAR(rig.state<TailPullState>()->rate(), 0.91, 1e-12);
    EXPECT_EQ(view().getCurrentFrame(), base + 90);
    // With the finger to the right of the press point the goal is 0, and three frames leave 0.91 *
    // 0.3^3, about 0.025. The release is judged by this lagging rate and not by the furthest point
    // reached.
    rig.move(p.x + 300, p.y);  // the finger back past the press point: no pull
    rig.frames(3);
    EXPECT_LT(rig.state<TailPullState>()->rate(), 0.2);
    rig.release(p.x + 300, p.y);
    EXPECT_EQ(motion(), AnimationLabel::TAIL_DRAG_CANCEL) << "however far the finger went before";

    // Let go during the start sequence.
    areaSelect();
    rig.press(p.x, p.y);
    // Two frames are fewer than the start sequence has, so the release falls in the middle of it.
    // The sequence still plays to its end, and only then does the cancel motion start.
    rig.frames(2);
    rig.release(p.x, p.y);
    ASSERT_TRUE(rig.state<TailStartState>());
    framesWhile<TailStartState>(SEQUENCE);
    EXPECT_EQ(motion(), AnimationLabel::TAIL_DRAG_CANCEL);

    // A strong pull jumps.
    areaSelect();
    rig.press(p.x, p.y);
    framesWhile<TailStartState>(SEQUENCE);
    rig.move(p.x - 150, p.y);
    // Two frames are needed for the rate to rise to 0.91. The jump takes over the rate reached at
    // the release, which decides how far it carries.
    rig.frames(2);
    rig.release(p.x - 150, p.y);
    auto* jump = rig.state<TailJumpState>();
    ASSERT_TRUE(jump);
    EXPECT_NEAR(jump->pullRate(), 0.91, 1e-12);
    EXPECT_FALSE(logic().commonHolder().clampReady) << "the release ended the pick-up's readiness";
}

TEST_F(TitleAnimationStatesTest, TailJumpsFromTheMainStepLandByTheirPullRate) {
    struct Case {
        double rate;
        const char* lands;  // the state (or motion) after the touchdown
        int frames;         // 0: not checked
        double x;           // 0: not checked
    };
    // The rate sets the flight, and the landing place sets what follows. At 0.2 the rabbit covers
    // 189 units in 21 frames and comes down at 1829, still below the edge's limit of 1850. A
    // stronger pull carries it to the edge, then into the water, and from 0.9 on beyond the water.
    const Case cases[] = {
        {0.2, "clampEnd", 21, 1640 + 189}, {0.3, "edgeFront", 23, 0}, {0.4, "miss", 0, 0}, {0.5, "miss", 0, 0},
        {0.6, "miss", 0, 0},               {0.7, "miss", 0, 0},       {0.8, "miss", 0, 0}, {0.9, "loopBack", 0, 0},
        {1.0, "loopBack", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        areaSelect();
        logic().changeState(std::make_shared<TailJumpState>(c.rate));
        int n = framesWhile<TailJumpState>(100);
        // An ordinary landing has no state type of its own here but is a generic motion, so it is
        // recognised by its label. The others are told apart by type, and "?" makes an unexpected
        // state show up as a readable mismatch.
        std::string lands = motion() == AnimationLabel::CLAMP_END ? "clampEnd"
                            : rig.state<EdgeFrontState>()     ? "edgeFront"
                            : rig.state<MissState>()          ? "miss"
                            : rig.state<LoopBackState>()      ? "loopBack"
                                                              : "?";
        EXPECT_EQ(lands, c.lands);
        if (c.frames) {
            EXPECT_EQ(n, c.frames);
        }
        if (c.x) {
            EXPECT_DOUBLE_EQ(view().getX(), c.x) << "it stands where it landed";
        }
        // After a loop back the rabbit does not stay where it came down, so its height says
        // nothing about the landing. In the other cases it must stand exactly on the foot line.
        if (lands != "loopBack") {
            EXPECT_DOUBLE_EQ(view().getY(), 1150);
        }
    }
}

TEST_F(TitleAnimationStatesTest, LandingsFallIntoTheirZonesWithTheLowerLimitInside) {
    struct Case {
        double x;
        const char* lands;
    };
    // Each limit is tried half a unit below and exactly on it. 1399.5 is still the back edge,
    // while 1400 is already the firm part of the step; water lies below 1280 and again from 2050
    // up to 2900.
    const Case cases[] = {
        {1279.5, "miss"},  {1280, "edgeBack"},   {1399.5, "edgeBack"}, {1400, "clampEnd"}, {1849.5, "clampEnd"},
        {1850, "edgeFront"}, {2049.5, "edgeFront"}, {2050, "miss"},   {2899.5, "miss"},    {2900, "loopBack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        areaSelect();
        // The rabbit starts 4 units above the foot line of 1150 and drops with no sideways speed.
        // Its x therefore stays at the tabled value, and the landing is judged for just that
        // number.
        view().move(c.x, 1146);
        logic().changeState(std::make_shared<DropState>(0, 0));
        EXPECT_EQ(label(), AnimationLabel::CLAMP_DROP);
        framesWhile<DropState>(10);
        std::string lands = motion() == AnimationLabel::CLAMP_END ? "clampEnd"
                            : rig.state<EdgeFrontState>()     ? "edgeFront"
                            : rig.state<EdgeBackState>()      ? "edgeBack"
                            : rig.state<MissState>()          ? "miss"
                            : rig.state<LoopBackState>()      ? "loopBack"
                                                              : "?";
        EXPECT_EQ(lands, c.lands);
    }
}

TEST_F(TitleAnimationStatesTest, AnEdgeLandingTeetersThenWalksToTheStepsCentre) {
    // The edge walk waits 57 frames and walks 16: the fixture's edge sequence is long enough.
    testsupport::TitleRabbitTimeline t;
    // The wait and the walk take 57 + 16 = 73 frames, so 80 leaves room for both, where the usual
    // length of 10 would not. The length has to be set before the rig is built from the timeline,
    // hence a rig of its own.
    t.lengths["clampEndEdge"] = 80;
    TitleRabbitRig edge(t);
    edge.logic().initializeAreaSelect();
    edge.logic().viewManager().move(1930, 1150);
    edge.logic().changeState(std::make_shared<EdgeFrontState>());
    edge.frames(57);
    EXPECT_DOUBLE_EQ(edge.logic().viewManager().getX(), 1930);
    // The way from 1930 to 1640 is 290 units, or 18.125 per frame over 16 frames. Halfway, after 8
    // frames, the rabbit stands at 1930 - 145 = 1785.
    edge.frames(8);
    EXPECT_DOUBLE_EQ(edge.logic().viewManager().getX(), 1930 - 8 * (290.0 / 16));
    edge.frames(8);
    EXPECT_NEAR(edge.logic().viewManager().getX(), 1640, 1e-9);
    // The sum of the steps may miss the centre by a rounding error, so the check before this
    // allows 1e-9. One frame later the position must be exactly 1640.
    edge.frames(1);
    EXPECT_DOUBLE_EQ(edge.logic().viewManager().getX(), 1640);
    edge.frames(80);
    EXPECT_TRUE(edge.state<AreaSelectStayState>());
}

TEST_F(TitleAnimationStatesTest, APressOnTheRabbitDraggedAboveTheLiftHeightPicksItUp) {
    areaSelect();
    press("hit_body");
    EXPECT_TRUE(logic().commonHolder().clampReady);
    // The heights 651 and 649 lie on either side of the lift height, and y grows downwards, so the
    // smaller value is the higher one. The press on the body has to come first, as it sets
    // clampReady.
    rig.move(1640, 651);
    rig.frames(1);
    EXPECT_TRUE(rig.state<AreaSelectStayState>());
    rig.move(1640, 649);
    rig.frames(1);
    ASSERT_TRUE(rig.state<ClampState>());
    EXPECT_FALSE(logic().commonHolder().clampReady);
    EXPECT_EQ(label(), AnimationLabel::CLAMP);
    // The finger jumps 760 to the right and 400 up, so the held rabbit gains more speed than a
    // drop may have. At the release the sideways speed is cut to exactly 30, and the upward speed
    // may not go beyond -30.
    rig.move(2400, 200);  // flung far up and right
    rig.frames(3);
    auto* clamp = rig.state<ClampState>();
    ASSERT_TRUE(clamp);
    EXPECT_GT(clamp->vx(), 30);
    EXPECT_FALSE(view().optionMatrix().isIdentity()) << "tilted and stretched";
    rig.release(2400, 200);
    auto* drop = rig.state<DropState>();
    ASSERT_TRUE(drop);
    EXPECT_DOUBLE_EQ(drop->vx(), 30) << "the drop keeps the speed only within its bounds";
    EXPECT_GE(drop->vy(), -30);
    EXPECT_TRUE(view().optionMatrix().isIdentity());

    // Pulled below the foot line by the grip, it is dropped at once.
    areaSelect();
    press("hit_body");
    rig.move(1640, 600);
    rig.frames(1);
    ASSERT_TRUE(rig.state<ClampState>());
    rig.move(1640, 2000);
    // No release is sent in this part. The rabbit follows the finger down over some frames, and
    // the change to the drop comes from its own position, within 20 frames at most.
    framesWhile<ClampState>(20);
    EXPECT_TRUE(rig.state<DropState>());

    // A press that did not begin on the rabbit never lifts it.
    areaSelect();
    rig.press(400, 1100);
    rig.move(400, 300);
    rig.frames(2);
    EXPECT_TRUE(rig.state<AreaSelectStayState>());
}

TEST_F(TitleAnimationStatesTest, ThePickUpWinsInTheFrameThatFirstInstallsPetting) {
    areaSelect();
    press("hit_head");
    rig.frames(18);
    rig.move(1640, 600);  // up past the lift height as the tap window runs out
    // This is the 19th update, the one that installs the petting, and the finger is already above
    // the lift height. The pick-up must therefore also act on a state installed in the same frame,
    // or it would come too late here.
    rig.frames(1);
    EXPECT_TRUE(rig.state<ClampState>()) << "the petting installed in this frame gave way to the pick-up";
}

TEST_F(TitleAnimationStatesTest, ASleepCountOver1800SendsTheRabbitToSleepEvenWhenItsLazyTimeIsOver) {
    // With the random source fixed at 0 the lazy time is a steady 180 frames. It is replaced
    // before the standing state is made, so that no state in this test draws another value.
    logic().commonHolder().random = [] { return 0.0; };
    areaSelect();
    // "neutral" ends every 9 frames: at the end after 178 updates neither has run out, at the one
    // after 187 both have (the lazy time at 180, the sleep count from 1618 past 1800): sleep wins.
    logic().changeState(std::make_shared<AreaSelectStayState>(1618));
    int n = framesWhile<AreaSelectStayState>(400);
    EXPECT_TRUE(rig.state<SleepState>());
    EXPECT_GT(n, 180);
    // Starting from 1500, the sequence end after 187 updates finds a sleep count of 1687. That is
    // under 1800 while the lazy time of 180 has passed, so the lazy motion is chosen.
    logic().changeState(std::make_shared<AreaSelectStayState>(1500));
    n = framesWhile<AreaSelectStayState>(400);
    EXPECT_GT(n, 180);
    EXPECT_TRUE(rig.state<AreaSelectLazyState>()) << "under the count the lazy time comes first";
}

TEST_F(TitleAnimationStatesTest, TheThirdFallIntoTheWaterIsTheGameOverThenTheRabbitLoopsBack) {
    areaSelect();
    for (int fall = 1; fall <= 4; ++fall) {
        SCOPED_TRACE(fall);
        // The place 1100 is below the step's back limit of 1280, so it lies in the water. The
        // splash state is installed directly, which leaves out the flight and tests only the count
        // and what follows.
        view().move(1100, 1150);
        logic().changeState(std::make_shared<MissState>());
        EXPECT_EQ(label(), AnimationLabel::DROPLET);
        EXPECT_DOUBLE_EQ(view().getX(), 1100) << "the splash is where it fell";
        framesWhile<MissState>(SEQUENCE);
        if (fall == 3) {
            ASSERT_TRUE(rig.state<GameOverState>());
            EXPECT_EQ(rig.achievements(), Strings{"USAGI_GAMEOVER"}) << "not the splash's";
            EXPECT_FALSE(view().getReelClip()->visible());
            EXPECT_EQ(logic().commonHolder().missCount, 0);
            // The game over lasts 240 frames: the rabbit is still in it after 239 and leaves it on
            // the next one. The fall count is back at 0 from the start of that wait, not from its
            // end.
            rig.frames(239);
            EXPECT_TRUE(rig.state<GameOverState>());
            rig.frames(1);
            ASSERT_TRUE(rig.state<LoopBackState>());
            EXPECT_DOUBLE_EQ(view().getX(), 360) << "waiting at the title place";
            // Two separate frames are needed here. The first turns the hidden loop back into
            // standing at the title, and the second lets that state react to "selectArea" in the
            // usual way.
            rig.frames(1, "selectArea");
            EXPECT_TRUE(rig.state<TitleStayState>()) << "the title unseen: it stands there";
            rig.frames(1, "selectArea");
            EXPECT_TRUE(rig.state<TitleToAreaSelectState>()) << "and re-enters by its appearance";
            EXPECT_TRUE(view().getReelClip()->visible());
            framesWhile<TitleToAreaSelectState>(SEQUENCE);
        } else {
            EXPECT_EQ(motion(), AnimationLabel::RETURN);
            EXPECT_EQ(rig.achievements(), Strings{"USAGI_DROP_WATER"});
            EXPECT_DOUBLE_EQ(view().getX(), 1640);
            EXPECT_EQ(logic().commonHolder().missCount, fall == 4 ? 1 : fall) << "the fourth counts as a first";
        }
    }
}

TEST_F(TitleAnimationStatesTest, AFlightOffTheSideTheSceneIsLeavingForHidesTheRabbitAtOnce) {
    struct Case {
        const char* kind;
        double x, vx;
        bool hidden;
    };
    // The same flight is tried under different scene kinds. Going right hides the rabbit when the
    // settings are coming, and going left when the title is; "selectArea" and the settings with a
    // flight to the left leave it flying.
    const Case cases[] = {
        {"setting", 2835, 20, true},    {"settingIntro", 2835, 20, true}, {"selectArea", 2835, 20, false},
        {"backToTitle", 675, -30, true}, {"titleIntro", 675, -30, true},   {"settingIntro", 675, -30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        areaSelect();
        view().move(c.x, 800);
        logic().changeState(std::make_shared<DropState>(c.vx, -10));
        // After a single frame the rabbit is still far above the foot line of 1150, so a
        // LoopBackState found here cannot be the result of a landing.
        rig.frames(1, c.kind);
        EXPECT_EQ(rig.state<LoopBackState>() != nullptr, c.hidden);
        if (c.hidden) {
            EXPECT_FALSE(view().getReelClip()->visible());
        }
    }
}

TEST_F(TitleAnimationStatesTest, TheRabbitFallsAsleepAfterTheIdleTimeAndWakesByThePlacesRules) {
    // At the title: more than 1800 frames in the one stay state, then a tap wakes it to a smile.
    logic().initializeTitle();
    // Exactly 1800 frames are not yet enough. The further frames, one sequence long, leave room
    // for the change to come somewhat after the limit is passed.
    rig.frames(1800, "title");
    EXPECT_TRUE(rig.state<TitleStayState>());
    rig.frames(SEQUENCE, "title");
    ASSERT_TRUE(rig.state<SleepState>());
    EXPECT_EQ(label(), AnimationLabel::TITLE_DROWSY);
    rig.frames(1, "selectArea");
    EXPECT_TRUE(rig.state<SleepState>()) << "the scene never moves a sleeping rabbit";
    logic().titleTapHandler();
    ASSERT_TRUE(rig.state<SleepEndState>());
    EXPECT_EQ(label(), AnimationLabel::TITLE_SLEEP_END);
    logic().titleTapHandler();
    EXPECT_TRUE(rig.state<SleepEndState>()) << "deaf while waking";
    framesWhile<SleepEndState>(SEQUENCE, "title");
    EXPECT_TRUE(rig.state<SmileState>());

    // On the main step the count runs on through the lazy motions.
    logic().commonHolder().random = [] { return 0.0; };
    logic().initializeAreaSelect();
    int n = 0, lazies = 0;
    bool wasLazy = false;
    // The loop counts a lazy motion only on the frame where it begins, since each lasts for
    // several frames. The cap of 2500 ends the loop if sleep never comes, and the check after it
    // then fails.
    while (!rig.state<SleepState>() && n < 2500) {
        bool lazy = rig.state<AreaSelectLazyState>() != nullptr;
        if (lazy && !wasLazy) ++lazies;
        wasLazy = lazy;
        rig.frames(1);
        ++n;
    }
    ASSERT_TRUE(rig.state<SleepState>());
    // Only the standing frames count towards sleep; the lazy motions add theirs on top.
    EXPECT_GT(n, 1800);
    // Each lazy motion adds at most one sequence to the 1800 standing frames, and two more
    // sequences are allowed for the ends. A count that started again after each lazy motion would
    // run far past this.
    EXPECT_LT(n, 1800 + (lazies + 2) * SEQUENCE);
    EXPECT_GT(lazies, 5) << "lazy every 180 frames with the random source at 0";
    EXPECT_EQ(label(), AnimationLabel::DROWSY);
    rig.press(300, 300);  // anywhere on the layer
    EXPECT_TRUE(rig.state<AreaSelectStayState>()) << "drowsy: straight into standing";
}

TEST_F(TitleAnimationStatesTest, APressWhileTheRabbitFallsAsleepWakesItWhenTheSleepSequenceEnds) {
    areaSelect();
    logic().changeState(std::make_shared<SleepState>(AnimationStatePlaceKind::AREA_SELECT));
    // SleepState plays two labels in turn, first drowsy and then sleep, and a press acts
    // differently in each. The loop stops as soon as the second one shows.
    for (int i = 0; i < SEQUENCE && label() == AnimationLabel::DROWSY; ++i) rig.frames(1);
    ASSERT_EQ(label(), AnimationLabel::SLEEP);
    rig.press(300, 300);
    rig.release(300, 300);
    EXPECT_TRUE(rig.state<SleepState>()->awakeBook());
    // The press was only noted, so the falling asleep goes on to its end. The progress state that
    // follows finds the note and passes straight on to the waking, without playing its loop.
    framesWhile<SleepState>(SEQUENCE);
    ASSERT_TRUE(rig.state<SleepEndState>()) << "the progress state woke at once";
    EXPECT_EQ(label(), AnimationLabel::SLEEP_END);
    framesWhile<SleepEndState>(SEQUENCE);
    EXPECT_TRUE(rig.state<AreaSelectStayState>());

    // Asleep with no press: the loop repeats until one comes.
    logic().changeState(std::make_shared<SleepState>(AnimationStatePlaceKind::AREA_SELECT));
    // Two sequence lengths cover the drowsy and the sleep part, which brings the rabbit to the
    // progress state. Three more lengths show that the loop does not end by itself.
    rig.frames(SEQUENCE * 2);
    ASSERT_TRUE(rig.state<SleepProgressState>());
    rig.frames(SEQUENCE * 3);
    ASSERT_TRUE(rig.state<SleepProgressState>());
    EXPECT_EQ(label(), AnimationLabel::SLEEP_LOOP);
    rig.press(300, 300);
    EXPECT_TRUE(rig.state<SleepEndState>());
}

TEST_F(TitleAnimationStatesTest, AfterItsEndTheRabbitIgnoresFramesAndEveryNotice) {
    areaSelect();
    rig.frames(2);
    int frame = view().getCurrentFrame();
    // From here on the state is NullState, while the logic, the view and the common holder can
    // still be read. The frame number taken before is compared at the end to show that nothing
    // played on.
    logic().disposeWithTextures();
    EXPECT_TRUE(rig.state<NullState>());
    rig.frames(5);
    logic().titleTapHandler();
    logic().titleBackHandler();
    logic().settingToAreaSelectHandler();
    logic().titleToAreaSelectHandler();
    logic().areaTapHandler();
    // While the rabbit is alive this notice sets isAreaMenuTouch. After the end the flag must stay
    // unset as well, so it is not enough for the state alone to ignore the notice.
    rig.areaMenu(TitleAnimationLogic::AREA_MENU_BEGAN);
    press("hit_ear");
    EXPECT_TRUE(rig.state<NullState>());
    EXPECT_EQ(view().getCurrentFrame(), frame);
    EXPECT_FALSE(logic().commonHolder().isAreaMenuTouch);
}

TEST_F(TitleAnimationStatesTest, HitPartsAreMeasuredPerLabelAtTheRabbitsPlace) {
    areaSelect();
    const auto& list = view().inputManager().hitBoundsList();
    Strings names;
    for (const auto& h : list) names.push_back(h.name);
    // The comparison covers the order of the parts as well as their names. The bounds checked next
    // are in the scene's coordinates: the base reaches from y 950 to 1150, so its lower side lies
    // on the line where the rabbit stands.
    EXPECT_EQ(names, (Strings{"hit_head", "hit_tail", "hit_body", "hit_ear", "hit_foot", "hit_base"}));
    EXPECT_EQ(list[0].bounds, platform::Rectangle(1610, 1000, 60, 50));
    EXPECT_EQ(view().inputManager().baseHitBounds().bounds, platform::Rectangle(1580, 950, 130, 200));
    for (const auto& part : view().getReelClip()->parts())
        if (part.instance.rfind("hit_", 0) == 0) {
            EXPECT_FALSE(part.object->visible()) << part.instance << " is never drawn";
        }
    tap("hit_foot");
    const auto& after = view().inputManager().hitBoundsList();
    // This is an assertion and not an expectation because the first entry is read right after it,
    // which would be out of range if the list were empty.
    ASSERT_EQ(after.size(), 1u) << "a motion measures the base alone";
    EXPECT_EQ(after[0].name, "hit_base");
}

TEST(TitleAnimationTimelineTest, ATimelineWithoutALabelAStatePlaysIsRefusedByName) {
    testsupport::TitleRabbitTimeline t;
    // Two labels are left out at once, and both names must appear in the one message. The check
    // therefore has to gather all the gaps before it throws, rather than stop at the first.
    t.withoutLabels = {"clampEndEdge2", "pettingLoop"};
    try {
        TitleRabbitRig rig(t);
        // FAIL() records the failure and returns from the test, so the handler below does not
        // swallow it. The handler runs only if building the rig throws.
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_NE(e.message().find("\"pettingLoop\""), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("\"clampEndEdge2\""), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("REEL_TITLE"), std::string::npos) << e.message();
    }
    testsupport::TitleRabbitTimeline shortPull;
    // The pull picks frames of this sequence by its rate instead of playing it through, so the
    // length matters as much as the label. A length of 100 is already too short and is refused
    // when the rig is built.
    shortPull.lengths["tailDrag"] = 100;
    try {
        TitleRabbitRig rig(shortPull);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_NE(e.message().find("\"tailDrag\""), std::string::npos) << e.message();
    }
}

TEST(TitleAnimationTimelineTest, AHitPartTheTimelineLacksIsNamedWithTheLabelThatNeedsIt) {
    testsupport::TitleRabbitTimeline t;
    t.withoutParts = {"hit_ear"};
    // The rig is built outside the try block, because a missing part, unlike a missing label, does
    // not stop the construction. The error comes only when a label that needs the part is
    // measured, here "neutral" on the main step.
    TitleRabbitRig rig(t);
    rig.logic().initializeTitle();  // the title measures only the base
    try {
        rig.logic().initializeAreaSelect();
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_NE(e.message().find("\"hit_ear\""), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("\"neutral\""), std::string::npos) << e.message();
    }
}

}  // namespace
