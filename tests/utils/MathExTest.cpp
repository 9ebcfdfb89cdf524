/*
 * Checks the angle, wrapping, distance, padding and random helpers of MathEx with small worked
 * values. Angles are counted in 256 parts of a turn throughout, so 64 is a right angle and 128
 * half a turn. The random helpers draw from a replaceable global source, which is why their tests
 * have a fixture that resets it.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "utils/MathEx.h"

using rabbit::MathEx;

namespace {

struct Pt {
    double x, y;
};
struct Rc {
    double x, y, width, height;
};

TEST(MathExTest, DirectionVectorsUseTwoHundredFiftySixthsOfATurn) {
    EXPECT_NEAR(MathEx::vx(64, 10), 0, 1e-12);
    EXPECT_DOUBLE_EQ(MathEx::vy(64, 10), 10);
    EXPECT_DOUBLE_EQ(MathEx::vx(128, 1), -1);
    EXPECT_NEAR(MathEx::vy(192, 2), -2, 1e-12);
    EXPECT_EQ(MathEx::DIV, 128);
}

// A divide of 0 leaves the angle as it is; otherwise it snaps to steps of 256 / divide. With 4 the
// step is 64: 32 is half a step and goes up to 64, while -32 goes up to 0. With 8 the step is 32,
// and the angle of about 8 falls back to 0.
TEST(MathExTest, AngleAndItsSnappingWithHalvesGoingUp) {
    struct Case {
        double x2, y2;
        int divide;
        double expected;
    };
    for (auto c : {Case{1, 1, 0, 32}, Case{-1, 0, 0, 128}, Case{0, -1, 0, -64}, Case{0, 0, 0, 0},
                   Case{1, 1, 4, 64}, Case{1, -1, 4, 0}, Case{-1, 0, 4, 128}, Case{1, 0.2, 8, 0}})
        EXPECT_NEAR(MathEx::angle(0, 0, c.x2, c.y2, c.divide), c.expected, 1e-9)
            << c.x2 << "," << c.y2 << " divide " << c.divide;
    // Any start point: only the difference counts.
    EXPECT_NEAR(MathEx::angle(5, 5, 6, 6), 32, 1e-9);
}

// The difference a - b is wrapped to the short way round: 10 - 250 = -240 becomes 16. Exactly half
// a turn changes its sign.
TEST(MathExTest, DeltaAngleAndNormalizeAngle) {
    struct Case {
        double a, b, expected;
    };
    for (auto c : {Case{10, 250, 16}, Case{250, 10, -16}, Case{300, 10, 34}, Case{0, 128, 128}, Case{128, 0, -128},
                   Case{-10, 10, -20}, Case{5, 5, 0}})
        EXPECT_DOUBLE_EQ(MathEx::deltaAngle(c.a, c.b), c.expected) << c.a << " - " << c.b;
    // Half a turn is added before wrapping: 200 + 128 = 328 gives 72.
    EXPECT_DOUBLE_EQ(MathEx::normalizeAngle(0), 128);
    EXPECT_DOUBLE_EQ(MathEx::normalizeAngle(200), 72);
}

// The result can equal the length, but only from below zero: -256 gives 256 while 256 gives 0.
TEST(MathExTest, RepeatWrapsRealsAndANegativeWholeMultipleGivesTheLength) {
    struct Case {
        double value, length, expected;
    };
    for (auto c : {Case{-256, 256, 256}, Case{-1, 256, 255}, Case{300, 256, 44}, Case{0.75, 0.5, 0.25},
                   Case{0, 256, 0}, Case{256, 256, 0}, Case{-0.125, 0.125, 0.125}, Case{-0.0625, 0.125, 0.0625}})
        EXPECT_DOUBLE_EQ(MathEx::repeat(c.value, c.length), c.expected) << c.value << " in " << c.length;
}

TEST(MathExTest, ClampLetsMinWinAndDistances) {
    // With the bounds crossed, the upper one is applied first and the lower one last, so 10 is the
    // result.
    EXPECT_EQ(MathEx::clamp(5, 10, 0), 10);
    EXPECT_EQ(MathEx::clamp(5, 0, 10), 5);
    EXPECT_EQ(MathEx::clamp(-5, 0, 10), 0);
    EXPECT_EQ(MathEx::clamp(15, 0, 10), 10);
    EXPECT_DOUBLE_EQ(MathEx::distance(0, 0, 3, 4), 5);
    Rc r{0, 0, 10, 10};
    struct Case {
        Pt p;
        double expected;
    };
    for (auto c : {Case{{-3, 5}, 3}, Case{{13, 5}, 3}, Case{{5, -2}, 2}, Case{{5, 12}, 2}, Case{{5, 5}, 0},
                   Case{{10, 10}, 0}, Case{{13, 14}, 5}, Case{{-3, -4}, 5}})
        EXPECT_DOUBLE_EQ(MathEx::distanceBetweenPointAndRectangle(c.p, r), c.expected) << c.p.x << "," << c.p.y;
}

// The width counts characters, the point and the minus sign included, and zeros go in front of the
// sign. A number too long for the width becomes all nines.
TEST(MathExTest, ZeroPadding) {
    EXPECT_EQ(MathEx::zeroPadding(7, 3), "007");
    EXPECT_EQ(MathEx::zeroPadding(123, 2), "99");
    EXPECT_EQ(MathEx::zeroPadding(123, 3), "123");
    EXPECT_EQ(MathEx::zeroPadding(3.5, 4), "03.5");
    EXPECT_EQ(MathEx::zeroPadding(-5, 3), "0-5");
}

struct MathExRandomTest : ::testing::Test {
    // The test's source refers to its local variables, so it must not stay installed after the
    // test.
    void TearDown() override { MathEx::setRandomSource({}); }
};

TEST_F(MathExRandomTest, RandomHelpersDrawFromTheInjectedSource) {
    std::vector<double> draws{0.0, 0.5, 0.999999};
    std::size_t i = 0;
    MathEx::setRandomSource([&] { return draws[i++ % draws.size()]; });
    EXPECT_DOUBLE_EQ(MathEx::rand(10, 20), 10);
    EXPECT_DOUBLE_EQ(MathEx::rand(10, 20), 15);
    EXPECT_LT(MathEx::rand(10, 20), 20);
    // rand_int(2, 8): floor(r * 7 + 2): the lowest draw gives 2, the highest 8, never 9.
    EXPECT_EQ(MathEx::rand_int(2, 8), 2);
    // floor(0.5 * 7 + 2) = floor(5.5) = 5.
    EXPECT_EQ(MathEx::rand_int(2, 8), 5);
    EXPECT_EQ(MathEx::rand_int(2, 8), 8);
}

TEST_F(MathExRandomTest, RandIntCoversBothEndsAndNothingBeyondWithTheDefaultSource) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(MathEx::rand_int(2, 8));
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
    for (int i = 0; i < 1000; ++i) {
        double r = MathEx::random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

}  // namespace
