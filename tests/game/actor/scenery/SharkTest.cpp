// The shark: swimming, turning back towards the rabbit, the attack's launch window, the leap
// with its catch and splashes, carrying the rabbit, and standing still while the level is locked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/actor/effect/SplashParticle.h"
#include "game/actor/effect/WaterImpact.h"
#include "game/actor/scenery/Shark.h"
#include "game/level/Level.h"
#include "platform/display/Sprite.h"
#include "utils/MathEx.h"
#include "../ViewFixture.h"

using namespace rabbit;

namespace {

// Drives one shark through steps of the manager and reads the outcome from the shark, the rabbit
// and the fixture's records of sounds, dips and effects. The shark is set down by one helper and
// the rabbit is put in its attack window by another, so that the next step launches the leap.
// Other helpers count fresh splashes and run a leap out. Height is z, negative above the water,
// and a heading of 128 is a half turn. The rabbit, the body and the sound list are shared within a
// test, so tests that loop over cases set or clear them before they check.
class SharkTest : public testsupport::ViewFixture {
protected:
    SharkTest() {
        // A constant draw makes the random parts repeatable, so positions and speeds can be
        // compared with exact sums.
        MathEx::setRandomSource([] { return 0.5; });
        media.frames = 2;
    }
    Shark& shark(double x = 0, double y = 600) { return add(std::make_unique<Shark>(), x, y); }
    int sounds(const std::string& id) const {
        return static_cast<int>(std::count(media.sounds.begin(), media.sounds.end(), id));
    }
    // A rabbit in flight towards the goal that the shark at (0.4, 600) heading +x attacks in
    // its first step.
    void inWindow() {
        // With vy -10 the rabbit at 650 crosses the row at 600 in five steps, inside the nine
        // allowed, and with vx 0 it stays at x 200, between 100.4 and 500.4. The values fit a
        // shark on row 600 only.
        body.state_ = GameBodyState::Jump;
        rabbit.place(200, 650, -100);
        rabbit.vx_ = 0;
        rabbit.vy_ = -10;
        rabbit.vz_ = 0;
    }
    // Splashes made in the last step: they have not run a step of their own yet.
    int newSplashes() {
        int n = 0;
        // A splash counts as new until its own first step, so this must be read after each run of
        // the manager; a splash left over two steps would be missed.
        for (auto* impact : effects<WaterImpact>())
            if (impact->clipCount() == 0) ++n;
        return n;
    }
    // Runs the leap to its end (at most limit steps); the steps it took.
    int leapToEnd(Shark& s, int limit = 200) {
        int n = 0;
        // The limit keeps a leap that never ends from hanging the test. A result equal to the
        // limit can therefore mean that the leap is still on.
        while (s.attacking() && n < limit) {
            manager.run();
            ++n;
        }
        return n;
    }
};

// Adding the shark already puts it in its pool and plays its sound, while its counter is still 0;
// the fin frame is checked after one step.
TEST_F(SharkTest, ItStartsSwimmingAtTheMarkerInThePlayersPoolWithItsFinShownAndNoClip) {
    Shark& s = shark(10, 600);
    EXPECT_EQ(s.height(), 500);
    EXPECT_EQ(s.prio(), 1);
    EXPECT_EQ(s.radius(), 0);
    EXPECT_EQ(s.inverter(), 1);
    EXPECT_EQ(s.display().name(), Shark::CLIP);
    EXPECT_TRUE(pooled(s));
    EXPECT_EQ(sounds(Shark::SE_MOVE), 1) << "the swimming sound as it appears on screen";
    EXPECT_EQ(s.count(), 0) << "the first step has not run yet";
    manager.run();
    EXPECT_EQ(s.display().currentFrame(), Shark::FRAME_FIN);
    EXPECT_FALSE(s.clipping());
    EXPECT_DOUBLE_EQ(s.z(), 0);
    EXPECT_DOUBLE_EQ(s.y(), 600) << "it never moves along the stage by itself";
}

TEST_F(SharkTest, SwimmingSpeedsUpByFourTenthsAStepUpToSixAndDipsTheWaterEverySeventhStep) {
    Shark& s = shark(0, 600);
    // The shark covers 48 in the fifteen steps up to full speed and 42 in the seven after it, 90
    // in all. With the rabbit at x 0 it stays well within 300 and does not turn.
    rabbit.place(0, 900);
    double x = 0;
    for (int n = 1; n <= 22; ++n) {
        manager.run();
        // Speed is raised before it is applied, so the first step already moves 0.4; the cap of 6
        // is reached at step 15.
        const double expected = std::min(0.4 * n, 6.0);
        x += expected;
        EXPECT_NEAR(s.vx(), expected, 1e-9) << "step " << n;
        EXPECT_NEAR(s.x(), x, 1e-9) << "step " << n;
    }
    // Counters 0, 7, 14 and 21.
    ASSERT_EQ(body.dips.size(), 4u);
    // The height of a dip may vary by 3 around the row at 600, so a range is checked rather than a
    // fixed value.
    for (const auto& dip : body.dips) {
        EXPECT_DOUBLE_EQ(dip.width, 80);
        EXPECT_DOUBLE_EQ(dip.height, 8);
        EXPECT_GE(dip.y, 597);
        EXPECT_LT(dip.y, 603);
    }
    EXPECT_DOUBLE_EQ(body.dips[0].x, 0.4) << "the first dip comes with the first step, where the shark now is";
}

TEST_F(SharkTest, BeyondThreeHundredFromTheRabbitItTurnsBackOverSixteenStepsWithItsFinSwingingOver) {
    Shark& s = shark(0, 600);
    // From x 0 this is 301 away, just past the limit of 300, so the very first step turns the
    // shark.
    rabbit.place(-301, 900);
    // Drops the sound made on appearing, so that the count below holds the turn's sound alone.
    media.sounds.clear();
    manager.run();
    EXPECT_EQ(s.inverter(), -1);
    EXPECT_EQ(sounds(Shark::SE_MOVE), 1) << "a change of direction is heard";
    EXPECT_DOUBLE_EQ(s.vx(), -0.4);
    // The heading moves 8 a step, so 16 steps make 128, the half turn; the skew is the same
    // heading in radians, 128 being pi.
    EXPECT_DOUBLE_EQ(s.dir(), -8);
    EXPECT_NEAR(s.skew(), -8 * MathEx::PI / 128, 1e-12);
    for (int n = 2; n <= 20; ++n) manager.run();
    EXPECT_DOUBLE_EQ(s.dir(), -128) << "the turn stops at the half turn";
    EXPECT_NEAR(s.skew(), -MathEx::PI, 1e-12) << "the mirror image";
    EXPECT_EQ(sounds(Shark::SE_MOVE), 1) << "keeping its direction is not a change";
    // Within 300 of the rabbit again it keeps heading on.
    rabbit.place(s.x() - 100, 900);
    manager.run();
    EXPECT_EQ(s.inverter(), -1);
}

TEST_F(SharkTest, ItLeapsOnlyAtARabbitFlyingHighOverItsRowWithinNineStepsAndInFrontOfIt) {
    struct Case {
        const char* name;
        GameBodyState state;
        double x, y, z, vx, vy, vz;
        bool attacks;
    };
    // The shark stands at x 0.4 after its first step; its zone is [100.4, 500.4) on the rabbit's
    // x nine steps ahead, and its row is crossed within nine steps when y lies in [600, 600 - 9 vy).
    const Case cases[] = {
        {"in the window", GameBodyState::Jump, 200, 650, -100, 0, -10, 0, true},
        {"the body is not in its jump", GameBodyState::Neutral, 200, 650, -100, 0, -10, 0, false},
        {"aiming", GameBodyState::Grapple, 200, 650, -100, 0, -10, 0, false},
        {"flying away from the goal", GameBodyState::Jump, 200, 650, -100, 0, 0, 0, false},
        {"flying backwards", GameBodyState::Jump, 200, 650, -100, 0, 3, 0, false},
        {"already past the row", GameBodyState::Jump, 200, 599.9, -100, 0, -10, 0, false},
        {"on the row", GameBodyState::Jump, 200, 600, -100, 0, -10, 0, true},
        {"nine steps short of the row", GameBodyState::Jump, 200, 690, -100, 0, -10, 0, false},
        {"just within nine steps", GameBodyState::Jump, 200, 689.9, -100, 0, -10, 0, true},
        {"40 above the water", GameBodyState::Jump, 200, 650, -40, 0, -10, 0, false},
        {"41 above the water", GameBodyState::Jump, 200, 650, -41, 0, -10, 0, true},
        {"falling at 2", GameBodyState::Jump, 200, 650, -100, 0, -10, 2, false},
        {"falling at 1.9", GameBodyState::Jump, 200, 650, -100, 0, -10, 1.9, true},
        {"rising fast", GameBodyState::Jump, 200, 650, -100, 0, -10, -30, true},
        {"too close ahead", GameBodyState::Jump, 100, 650, -100, 0, -10, 0, false},
        {"at the near edge", GameBodyState::Jump, 100.5, 650, -100, 0, -10, 0, true},
        {"just inside the far edge", GameBodyState::Jump, 500.3, 650, -100, 0, -10, 0, true},
        {"at the far edge", GameBodyState::Jump, 500.4, 650, -100, 0, -10, 0, false},
        {"flying into the zone", GameBodyState::Jump, 50, 650, -100, 10, -10, 0, true},
        {"flying out of the zone", GameBodyState::Jump, 250, 650, -100, 30, -10, 0, false},
        {"behind it", GameBodyState::Jump, -200, 650, -100, 0, -10, 0, false},
    };
    // The rabbit and the body carry over from case to case, so every field is set anew. The zone
    // is tested on x + 9 vx: 50 + 90 = 140 lies inside, 250 + 270 = 520 lies past 500.4. With vy 0
    // or 3 the span of rows is empty, so no y can match.
    for (const auto& c : cases) {
        Shark& s = shark(0, 600);
        body.state_ = c.state;
        rabbit.place(c.x, c.y, c.z);
        rabbit.vx_ = c.vx;
        rabbit.vy_ = c.vy;
        rabbit.vz_ = c.vz;
        manager.run();
        EXPECT_EQ(s.attacking(), c.attacks) << c.name;
        // Vanishing only marks the shark; the step after it lets the manager release it, so it
        // cannot act in the next case.
        s.vanish();
        manager.run();
    }
}

TEST_F(SharkTest, InTheMiddleOfATurnItDoesNotLeapAndOnceTurnedItLeapsTheOtherWay) {
    Shark& s = shark(0, 600);
    rabbit.place(-400, 900);
    manager.run();
    ASSERT_EQ(s.inverter(), -1);
    // The rabbit now flies over the zone ahead of the turning shark.
    body.state_ = GameBodyState::Jump;
    rabbit.place(s.x() - 250, 650, -100);
    rabbit.vy_ = -10;
    // One step has turned it to -8, and these fourteen bring it to -120, still 8 short. The rabbit
    // is put back 250 ahead after each step because the shark swims on, so the unfinished turn
    // alone holds the leap back.
    for (int n = 0; n < 14; ++n) {
        manager.run();
        ASSERT_FALSE(s.attacking()) << "mid-turn at heading " << s.dir();
        rabbit.place(s.x() - 250, 650, -100);
    }
    // The sixteenth step completes the turn, and the attack test of that step sees it.
    manager.run();
    EXPECT_TRUE(s.attacking());
    EXPECT_EQ(s.inverter(), -1) << "it leaps to the left, the rabbit lying left of it";
    EXPECT_DOUBLE_EQ(s.display().scaleY(), -1) << "upside down when leaping to the left";
}

TEST_F(SharkTest, TheLeapStartsWithASplashAndFliesStraightForTenStepsThenSlowsAndFalls) {
    Shark& s = shark(0, 600);
    inWindow();
    media.sounds.clear();
    manager.run();
    ASSERT_TRUE(s.attacking());
    EXPECT_EQ(sounds(Shark::SE_SPLASH), 1);
    auto impacts = effects<WaterImpact>();
    ASSERT_EQ(impacts.size(), 1u);
    // The launch step first swims to 0.4 and splashes there, then already flies its first leap
    // step, which is why x below is 0.4 plus the launch speed.
    EXPECT_DOUBLE_EQ(impacts[0]->x(), 0.4);
    EXPECT_DOUBLE_EQ(impacts[0]->y(), 600);
    EXPECT_EQ(impacts[0]->prio(), 2);
    EXPECT_DOUBLE_EQ(impacts[0]->graphic().scaleX(), 3);
    EXPECT_DOUBLE_EQ(impacts[0]->graphic().scaleY(), 1.5);
    EXPECT_EQ(effects<SplashParticle>().size(), 20u);

    // Aimed at 360 above the rabbit's x nine steps ahead, at 33 a step.
    const double dir = MathEx::angle(0.4, 0, 200, -360);
    const double vx0 = MathEx::vx(dir, 33), vz0 = MathEx::vy(dir, 33);
    EXPECT_EQ(s.inverter(), 1);
    EXPECT_EQ(s.display().currentFrame(), Shark::FRAME_LEAP);
    EXPECT_DOUBLE_EQ(s.display().scaleY(), 1);
    EXPECT_DOUBLE_EQ(s.skew(), 0);
    EXPECT_TRUE(s.clipping());
    EXPECT_NEAR(s.x(), 0.4 + vx0, 1e-9);
    EXPECT_NEAR(s.z(), vz0, 1e-9);
    // The clip is in the shark's own coordinates, from -500 down to -z. At z -100 the height is
    // 600 and the lower edge lies at 100, which is 0 in the world, the water line.
    EXPECT_NEAR(s.clipRect().height, 500 - s.z(), 1e-9) << "the clip ends at the water line";
    EXPECT_DOUBLE_EQ(s.clipRect().x, -1000);
    EXPECT_DOUBLE_EQ(s.clipRect().y, -500);
    EXPECT_DOUBLE_EQ(s.clipRect().width, 2000);
    auto* container = dynamic_cast<platform::Sprite*>(&s.graphic());
    ASSERT_NE(container, nullptr);
    ASSERT_TRUE(container->clipRect().has_value());
    EXPECT_NEAR(container->clipRect()->height, 500 - s.z(), 1e-9);

    // Counters 1 to 9 fly straight; from counter 10 the drag and gravity act.
    rabbit.place(-500, 900, 0);
    for (int c = 1; c <= 9; ++c) manager.run();
    EXPECT_NEAR(s.vx(), vx0, 1e-9);
    EXPECT_NEAR(s.vz(), vz0, 1e-9);
    // Ten flights at launch speed: the launch step counts as counter 0, and counters 1 to 9
    // follow.
    EXPECT_NEAR(s.z(), 10 * vz0, 1e-9);
    manager.run();
    EXPECT_NEAR(s.vx(), vx0 / 1.01, 1e-9);
    EXPECT_NEAR(s.vz(), vz0 + 1.33, 1e-9);
    // The spin grows by 0.02 a step and is added to the heading after it is used.
    double heading = dir, spin = 0;
    // Eleven passes, counters 0 to 10. The heading gains 0.02 x (0 + 1 + ... + 10) = 1.1 and the
    // spin ends at 0.22. Adding the spin after raising it would give 1.32 instead.
    for (int c = 0; c <= 10; ++c) {
        heading += spin;
        spin += 0.02;
    }
    EXPECT_NEAR(s.dir(), heading, 1e-9);
    EXPECT_NEAR(s.rotate(), spin, 1e-9);
    // The heading may lie beyond a half turn while the rotation is read within -pi to pi, so the
    // expected angle is folded into that range.
    EXPECT_NEAR(s.display().rotation(), std::remainder(heading * MathEx::PI / 128, 2 * MathEx::PI), 1e-9);
}

TEST_F(SharkTest, AMissedLeapSplashesTwiceMoreAndSwimsOnAHundredBehindWhereItDived) {
    Shark& s = shark(0, 600);
    inWindow();
    manager.run();
    rabbit.place(-500, 900, 0);
    media.sounds.clear();
    double prevX = s.x(), prevVx = s.vx();
    // Starts with the launch splash, which is still new here; the sounds were cleared after the
    // launch, so the two counts differ by it.
    int steps = 0, splashes = newSplashes();
    bool sawFall = false;
    while (s.attacking() && steps < 200) {
        // Position and speed are saved before each step, so after the loop they hold the state
        // just before the step that ended the leap.
        prevX = s.x();
        prevVx = s.vx();
        manager.run();
        splashes += newSplashes();
        ++steps;
        if (s.fall() && !sawFall) {
            sawFall = true;
            EXPECT_GT(s.z(), 0) << "the head splashes as it goes under";
            EXPECT_EQ(sounds(Shark::SE_SPLASH), 1);
        }
    }
    ASSERT_FALSE(s.attacking()) << "the leap ends";
    EXPECT_EQ(sounds(Shark::SE_SPLASH), 1) << "the tail's splash is silent";
    EXPECT_EQ(sounds(Shark::SE_ATTACK), 0);
    EXPECT_EQ(splashes, 3) << "out, head in, tail in";
    // The last step of the leap (drag on) dives in, steps back 100 and swims its first step.
    EXPECT_NEAR(s.x(), prevX + prevVx / 1.01 - 100 + s.vx(), 1e-9) << "swimming from 100 behind the dive";
    EXPECT_DOUBLE_EQ(s.z(), 0);
    EXPECT_EQ(s.display().currentFrame(), Shark::FRAME_FIN);
    EXPECT_FALSE(s.clipping());
    EXPECT_FALSE(dynamic_cast<platform::Sprite*>(&s.graphic())->clipRect().has_value());
    EXPECT_FALSE(s.holdPlayer());
}

TEST_F(SharkTest, TheHeadCatchesTheRabbitJustAboveItAndCarriesItUnderUntilTheLeapEnds) {
    Shark& s = shark(0, 600);
    inWindow();
    manager.run();
    ASSERT_TRUE(s.attacking());
    // Where the head will be after the next step; the rabbit 10 above it.
    rabbit.place(s.x() + s.vx(), 600 + 60, s.z() + s.vz() - 10);
    media.sounds.clear();
    manager.run();
    ASSERT_TRUE(s.holdPlayer());
    EXPECT_EQ(sounds(Shark::SE_ATTACK), 1);
    EXPECT_EQ(rabbit.playerStates.back(), "abducted");
    EXPECT_FALSE(rabbit.modelShown) << "the rabbit is hidden";
    EXPECT_DOUBLE_EQ(rabbit.y(), 660) << "the catching step does not move it yet";
    // The carried rabbit hangs lower than the shark's z by its own height, so this 30 comes back
    // in the z checked below.
    rabbit.setHeight(30);
    for (int n = 0; n < 5; ++n) {
        manager.run();
        EXPECT_DOUBLE_EQ(rabbit.x(), s.x());
        EXPECT_DOUBLE_EQ(rabbit.y(), 599);
        EXPECT_DOUBLE_EQ(rabbit.z(), s.z() + 30);
    }
    leapToEnd(s);
    EXPECT_EQ(sounds(Shark::SE_ATTACK), 1) << "caught once";
    EXPECT_EQ(rabbit.playerStates.size(), 1u);
}

TEST_F(SharkTest, TheCatchBoxIsOneHundredFortyWideAndTheBandTwentyDeepBelowTheHead) {
    struct Case {
        const char* name;
        double dx, dy, dz;
        bool caught;
    };
    // Offsets are from the head after the next step. The box takes -70 but not 70, in x and in y,
    // and the rabbit must be above the head by more than 0 and less than 20, so both 0 and -20
    // miss.
    const Case cases[] = {
        {"on the head", 0, 0, -10, true},
        {"at the box's left edge", -70, 0, -10, true},
        {"past its right edge", 70, 0, -10, false},
        {"at its top edge", 0, -70, -10, true},
        {"past its bottom edge", 0, 70, -10, false},
        {"level with the head", 0, 0, 0, false},
        {"just inside the band", 0, 0, -19.9, true},
        {"20 above the head", 0, 0, -20, false},
        {"below the head", 0, 0, 5, false},
    };
    for (const auto& c : cases) {
        Shark& s = shark(0, 600);
        inWindow();
        manager.run();
        ASSERT_TRUE(s.attacking()) << c.name;
        // Earlier catches have left their entries here, and the check below counts this case's
        // alone.
        rabbit.playerStates.clear();
        rabbit.place(s.x() + s.vx() + c.dx, 600 + c.dy, s.z() + s.vz() + c.dz);
        manager.run();
        EXPECT_EQ(s.holdPlayer(), c.caught) << c.name;
        EXPECT_EQ(rabbit.playerStates.size(), c.caught ? 1u : 0u) << c.name;
        s.vanish();
        manager.run();
    }
}

TEST_F(SharkTest, WhileTheLevelIsLockedNothingMovesNotEvenALeapWithTheRabbitCarried) {
    Level level(body);
    body.levelPtr = &level;
    Shark& s = shark(0, 600);
    inWindow();
    manager.run();
    rabbit.place(s.x() + s.vx(), 600, s.z() + s.vz() - 10);
    manager.run();
    ASSERT_TRUE(s.holdPlayer());
    // The catching step does not move the rabbit, so one more step is run to have it really
    // carried before the lock.
    manager.run();
    const double x = s.x(), z = s.z(), vz = s.vz(), rx = rabbit.x(), rz = rabbit.z();
    const int count = s.count();
    const std::size_t dips = body.dips.size();
    level.lock = true;
    int splashes = 0;
    for (int n = 0; n < 30; ++n) {
        manager.run();
        splashes += newSplashes();
    }
    EXPECT_DOUBLE_EQ(s.x(), x);
    EXPECT_DOUBLE_EQ(s.z(), z);
    EXPECT_DOUBLE_EQ(s.vz(), vz);
    EXPECT_EQ(s.count(), count) << "not even the counter runs";
    EXPECT_DOUBLE_EQ(rabbit.x(), rx);
    EXPECT_DOUBLE_EQ(rabbit.z(), rz);
    EXPECT_EQ(body.dips.size(), dips);
    level.lock = false;
    manager.run();
    EXPECT_NE(s.z(), z) << "and goes on when the lock is lifted";
    EXPECT_EQ(splashes, 0) << "no splash was made while locked";
    // The level is local to this test while the body belongs to the fixture and outlives it, so
    // the pointer is cleared before the level goes.
    body.levelPtr = nullptr;
}

TEST_F(SharkTest, ASwimmingFinStandsStillDuringACutSceneAndMakesNoDips) {
    Level level(body);
    body.levelPtr = &level;
    // Locked before the shark is added, so no free step runs; otherwise the first step would
    // already move it 0.4 and make a dip.
    level.lock = true;
    Shark& s = shark(0, 600);
    for (int n = 0; n < 20; ++n) manager.run();
    EXPECT_DOUBLE_EQ(s.x(), 0);
    EXPECT_TRUE(body.dips.empty());
    body.levelPtr = nullptr;
}

TEST_F(SharkTest, ItsSwimmingSoundIsHeardOnlyWhileItIsOnScreenButOutOfViewItStillSwimsAndLeaps) {
    struct Case {
        double x, y;
        bool heard;
    };
    // Heard for x strictly between -480 and 480 and y strictly between 0 and 1280; the edges
    // themselves are silent. The sound is checked before any step, as it comes with the placing.
    const Case cases[] = {{0, 600, true},     {479, 1, true},  {-479, 1279, true}, {480, 600, false},
                          {-480, 600, false}, {0, 0, false},   {0, 1280, false},   {0, -300, false}};
    for (const auto& c : cases) {
        media.sounds.clear();
        Shark& s = shark(c.x, c.y);
        EXPECT_EQ(sounds(Shark::SE_MOVE), c.heard ? 1 : 0) << c.x << "," << c.y;
        s.vanish();
        manager.run();
    }
    // Far out of view it dips and leaps all the same.
    body.dips.clear();
    Shark& s = shark(900, -300);
    body.state_ = GameBodyState::Jump;
    // The same window moved along: from 900.4 the zone runs from 1000.4 to 1400.4, and the row at
    // -300 takes y from -300 up to -210. Dip and launch fall in the same first step.
    rabbit.place(1100, -250, -100);
    rabbit.vy_ = -10;
    manager.run();
    EXPECT_EQ(body.dips.size(), 1u);
    EXPECT_TRUE(s.attacking());
}

}  // namespace
