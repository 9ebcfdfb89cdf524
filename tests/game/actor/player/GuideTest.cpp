/*
 * Checks the aiming guide inside a real play: a marker at the guide's own position and a line of
 * dots running toward it. Each test places the marker, calls one of the show methods as the game
 * would once per step, and reads the dots back at once, without running the manager. An offset
 * that grows with each call makes the dots crawl, so the number of earlier calls matters to the
 * expected positions. The list of dots is optional: absent when no line is wanted, and present but
 * empty when the marker is too near.
 */
#include "game/actor/player/Guide.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/actor/ActorManager.h"
#include "game/actor/player/TrajectoryElement.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"
#include "utils/MathEx.h"

namespace rabbit {
namespace {

class GuideTest : public ::testing::Test {
protected:
    GuideTest()
        : play(testsupport::LevelMapBuilder("begin@0,0; goal@0,-1200").build()),
          guide(dynamic_cast<Guide&>(play.body().actorManager().addObject(std::make_unique<Guide>()))) {}

    void markerAt(double x, double y, double z = -10) {
        guide.setX(x);
        guide.setY(y);
        guide.setZ(z);
    }

    // Members are built in the order of declaration, so play must stand before guide: the guide is
    // created inside the play's actor manager, which owns it.
    testsupport::GamePlay play;
    Guide& guide;
};

TEST_F(GuideTest, StartsHiddenWithTheMarkerAtItsFirstFrame) {
    EXPECT_FALSE(guide.graphic().visible());
    EXPECT_EQ(guide.marker().name(), Guide::CLIP);
    EXPECT_EQ(guide.marker().currentFrame(), 0);
    EXPECT_EQ(guide.prio(), -1);
    EXPECT_EQ(guide.radius(), 36);
}

TEST_F(GuideTest, DotsLieFiftyApartTowardTheMarkerAndTheLastFadesOut) {
    // Straight up the screen (192) from (0, 500) to a marker 220 away.
    markerAt(0, 280);
    guide.show(0, 500, 192);
    ASSERT_TRUE(guide.trajectory());
    const auto& dots = *guide.trajectory();
    // Offset 0: dots at 0, 50, 100, 150, 200 along the line.
    ASSERT_EQ(dots.size(), 5u);
    for (std::size_t i = 0; i < dots.size(); ++i) {
        EXPECT_NEAR(dots[i]->y(), 500 - 50.0 * i, 1e-9);
        EXPECT_NEAR(dots[i]->x(), 0, 1e-9);
        EXPECT_EQ(dots[i]->frame(), 0);
    }
    // The last dot is at 200 of 220, so 20 remain, and the fade over the final 40 gives one half.
    // The first dot is far enough away to stay opaque.
    EXPECT_NEAR(dots.back()->graphic().alpha(), 20.0 / 40, 1e-9);
    EXPECT_EQ(dots[0]->graphic().alpha(), 1);
    EXPECT_EQ(guide.offset(), 1);
    // The next step they crawl 2.5 toward the marker.
    guide.show(0, 500, 192);
    EXPECT_NEAR((*guide.trajectory())[0]->y(), 497.5, 1e-9);
}

TEST_F(GuideTest, AMarkerCloserThanTheFirstDotGetsNoDotsAndOldOnesVanish) {
    markerAt(0, 300);
    guide.show(0, 500, 192);
    // The marker is exactly 200 away, and a dot at 200 would lie on it, so the line stops at 150.
    ASSERT_EQ(guide.trajectory()->size(), 4u);
    // This is a copy, since the guide changes its own list in the calls below.
    std::vector<TrajectoryElement*> old = *guide.trajectory();
    markerAt(0, 499);
    // The earlier call left the offset at 1, so the first dot would lie at 2.5, already past a
    // marker 1 away.
    for (int i = 0; i < 3; ++i) guide.show(0, 500, 192);
    EXPECT_TRUE(guide.trajectory()->empty());
    for (auto* d : old) EXPECT_FALSE(d->exists());
}

TEST_F(GuideTest, OnlyTheMarkerInFlightAtScaleOnePointTwoAndHideDropsEverything) {
    markerAt(0, 200);
    guide.show(0, 500, 192);
    guide.showOnlyMarker();
    EXPECT_FALSE(guide.trajectory());
    EXPECT_TRUE(guide.graphic().visible());
    EXPECT_DOUBLE_EQ(guide.marker().scaleX(), 1.2);
    guide.show(0, 500, 192);
    EXPECT_DOUBLE_EQ(guide.marker().scaleX(), 1);
    guide.hide();
    EXPECT_FALSE(guide.trajectory());
    EXPECT_FALSE(guide.graphic().visible());
}

TEST_F(GuideTest, TheBalloonGuideRunsDownFromTheRabbitAndItsMarkerPulses) {
    markerAt(10, 400, -10);
    // A rabbit at z -40: the line starts at -30 (+ 0.83 per offset step) and ends above -10.
    guide.showBalloonGuide(10, 400, -30);
    ASSERT_TRUE(guide.trajectory());
    // The line is only 20 long, less than the spacing of the dots, so one dot fits.
    ASSERT_EQ(guide.trajectory()->size(), 1u);
    auto* dot = guide.trajectory()->front();
    EXPECT_DOUBLE_EQ(dot->z(), -30);
    EXPECT_EQ(dot->frame(), 1);
    EXPECT_NEAR(dot->graphic().alpha(), 20.0 / 40, 1e-9);
    EXPECT_DOUBLE_EQ(guide.marker().scaleX(), 1);
    for (int i = 0; i < 14; ++i) guide.showBalloonGuide(10, 400, -30);
    // Offset 15 of 60: a quarter period, the pulse at its top.
    guide.showBalloonGuide(10, 400, -30);
    // The sixteenth call sees offset 15, so the scale is 1 + 0.1 * sin(2 * PI * 15 / 60) = 1.1.
    EXPECT_NEAR(guide.marker().scaleX(), 1.1, 1e-9);
    EXPECT_NEAR(guide.trajectory()->front()->z(), -30 + 0.83 * 15, 1e-9);
}

TEST_F(GuideTest, TheDotsMoveWithTheRabbitsDisplacement) {
    markerAt(0, 200);
    guide.show(0, 500, 192);
    const double y0 = (*guide.trajectory())[1]->y();
    guide.scrollTrajectory(0, 10);
    // The displacement is subtracted: the second dot goes from 450 to 440.
    EXPECT_DOUBLE_EQ((*guide.trajectory())[1]->y(), y0 - 10);
}

}  // namespace
}  // namespace rabbit
