// The sky the water mirrors, laid out from pictures of known sizes: the open sky with its sun and
// cloud rows and their drift and wrap, the sky without clouds standing still, the cave's nine
// tiles with their shading, its slow parallax and its wrap by whole tiles.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/CustomBlendMode.h"
#include "game/actor/DisplayPicture.h"
#include "game/actor/water/SkyReflection.h"
#include "game/level/LevelMedia.h"
#include "stage/TimeZone.h"
#include "support/level/SizedPictureMedia.h"

namespace rabbit {
namespace {

class SkyReflectionTest : public ::testing::Test {
protected:
    SkyReflectionTest() {
        CustomBlendMode::registerAll();
        // Each entry is width, height and pivot. The sky is given a centred pivot on purpose, so
        // that a test can see it being ignored.
        media->pictures = {{SkyReflection::SKY, {240, 320, 120, 160}},
                           {SkyReflection::SUN, {160, 160, 80, 80}},
                           {SkyReflection::CLOUDS[0], {240, 90, 120, 45}},
                           {SkyReflection::CLOUDS[1], {280, 110, 140, 55}},
                           {SkyReflection::CLOUDS[2], {340, 140, 170, 70}},
                           {SkyReflection::CAVE_GRADATION, {120, 160, 0, 0}}};
        // The fixture keeps its own handle on the media, so a test can still change a picture
        // before the sky is built and read the `made` counts afterwards.
        previous = LevelMedia::set(media);
    }
    ~SkyReflectionTest() override { LevelMedia::set(previous); }

    static LevelMetadata flags(bool cave, bool sun, bool clouds) {
        LevelMetadata m;
        m.bgIsCave = cave;
        m.bgHasSun = sun;
        m.bgHasClouds = clouds;
        return m;
    }
    // The pictures are looked up while the sky is built, so changes to `media->pictures` must come
    // before this call.
    std::unique_ptr<SkyReflection> sky(bool cave, bool sun, bool clouds) {
        return std::make_unique<SkyReflection>("AREA1", &TimeZone::MORNING, flags(cave, sun, clouds));
    }
    // Anything that is not a DisplayPicture, such as a cloud row, is reported as "container"
    // instead of failing the cast.
    static std::string nameOf(const platform::DisplayObject& o) {
        auto* picture = dynamic_cast<const DisplayPicture*>(&o);
        return picture ? picture->name() : "container";
    }

    std::shared_ptr<testsupport::SizedPictureMedia> media = std::make_shared<testsupport::SizedPictureMedia>();
    std::shared_ptr<ILevelMedia> previous;
};

TEST_F(SkyReflectionTest, TheOpenSkyHasItsSkySunAndThreeCloudRowsBackToFront) {
    auto s = sky(false, true, true);
    ASSERT_EQ(s->numChildren(), 5);
    EXPECT_EQ(s->getChildAt(0).get(), s->bg());
    EXPECT_EQ(nameOf(*s->getChildAt(0)), SkyReflection::SKY);
    EXPECT_EQ(s->bg()->pivotX(), 0) << "the sky's pivot is its corner whatever the asset records";
    EXPECT_EQ(s->bg()->pivotY(), 0);
    EXPECT_EQ(s->getBackgroundRectangle(), platform::Rectangle(0, 0, 240, 320));
    EXPECT_EQ(s->getChildAt(1).get(), s->sun());
    EXPECT_EQ(s->sun()->x(), 40);
    EXPECT_EQ(s->sun()->y(), 40);
    EXPECT_EQ(s->sun()->scaleX(), 0.3);
    EXPECT_EQ(s->sun()->pivotX(), 80) << "the sun keeps its recorded pivot";
    // Rows follow the sky and the sun, hence the + 2 in the child index.
    for (std::size_t row = 0; row < 3; ++row) {
        platform::Sprite& r = *s->cloudRow(row);
        EXPECT_EQ(s->getChildAt(int(row) + 2).get(), &r);
        EXPECT_EQ(r.y(), SkyReflection::CLOUD_Y_LIST[row]);
        EXPECT_EQ(r.x(), 0);
        ASSERT_EQ(r.numChildren(), 3);
        for (int copy = 0; copy < 3; ++copy) {
            const auto& cloud = *r.getChildAt(copy);
            EXPECT_EQ(nameOf(cloud), SkyReflection::CLOUDS[row]);
            // Three copies one cycle apart: when a row jumps back by a cycle, each copy lands
            // where its neighbour stood and the jump cannot be seen.
            EXPECT_EQ(cloud.x(), SkyReflection::CLOUD_CYCLE_WIDTH_LIST[row] * copy);
            EXPECT_EQ(cloud.scaleX(), 0.2);
            EXPECT_EQ(cloud.scaleY(), 0.2);
        }
    }
    // The cave's shading is not even asked for under an open sky.
    EXPECT_EQ(media->made[SkyReflection::CAVE_GRADATION], 0);
}

TEST_F(SkyReflectionTest, CloudRowsDriftLeftAndWrapOnlyOncePastTheirCycle) {
    auto s = sky(false, false, true);
    EXPECT_EQ(s->sun(), nullptr);
    // The far row drifts 0.05 a step with a cycle of 50, the middle 0.1 with 65, the near 0.175
    // with 90: a row that comes to stand just short of minus its cycle stays, one that passes it
    // goes back by one cycle.
    s->update();
    EXPECT_NEAR(s->cloudRow(0)->x(), -0.05, 1e-12);
    EXPECT_NEAR(s->cloudRow(1)->x(), -0.1, 1e-12);
    EXPECT_NEAR(s->cloudRow(2)->x(), -0.175, 1e-12);
    // Each row is set just short of its cycle, so that a single step decides. The middle one goes
    // from -64.95 to -65.05, past -65, and wraps to -0.05; the other two stay short and are kept.
    s->cloudRow(0)->setX(-49.9);
    s->cloudRow(1)->setX(-64.95);
    s->cloudRow(2)->setX(-89.8);
    s->update();
    EXPECT_NEAR(s->cloudRow(0)->x(), -49.95, 1e-9) << "short of the cycle: kept";
    EXPECT_NEAR(s->cloudRow(1)->x(), -65.05 + 65, 1e-9);
    EXPECT_NEAR(s->cloudRow(2)->x(), -89.975, 1e-9);
    // The same row as before, now close enough for one step to carry it to -50.04, which wraps to
    // -0.04.
    s->cloudRow(0)->setX(-49.99);
    s->update();
    EXPECT_NEAR(s->cloudRow(0)->x(), -50.04 + 50, 1e-9);
    // The rows ignore the world's scroll.
    s->scroll(100, -300);
    // Still the value from the last step, so scroll() moved nothing.
    EXPECT_NEAR(s->cloudRow(0)->x(), -0.04, 1e-9);
    EXPECT_EQ(s->bg()->x(), 0);
}

TEST_F(SkyReflectionTest, AnOpenSkyWithoutCloudsStandsStill) {
    auto s = sky(false, true, false);
    ASSERT_EQ(s->numChildren(), 2);
    // Held by value, so it keeps the starting position while the sky is stepped.
    const platform::Matrix sun = s->sun()->transformationMatrix();
    for (int i = 0; i < 50; ++i) {
        s->update();
        s->scroll(7, 40);
    }
    // Compared exactly: a drift too small to see would still fail after 50 steps.
    EXPECT_EQ(s->sun()->transformationMatrix().tx, sun.tx);
    EXPECT_EQ(s->sun()->transformationMatrix().ty, sun.ty);
    EXPECT_EQ(s->getBackgroundRectangle(), platform::Rectangle(0, 0, 240, 320));
}

TEST_F(SkyReflectionTest, TheCaveTilesNineTilesAroundItsCentreAndIgnoresSunAndClouds) {
    // The pivot moves to the corner for the cave, so that the centre tile's bounds start at (0,
    // 0).
    media->pictures[SkyReflection::SKY] = {240, 320, 0, 0};
    auto s = sky(true, true, true);
    // The cave flag wins over the other two, and their pictures are never made.
    EXPECT_EQ(media->made[SkyReflection::SUN], 0);
    EXPECT_EQ(media->made[SkyReflection::CLOUDS[0]], 0);
    ASSERT_EQ(s->numChildren(), 2);
    EXPECT_EQ(s->getChildAt(0).get(), s->caveBg());
    EXPECT_EQ(s->getChildAt(1).get(), s->caveGradation());
    ASSERT_EQ(s->caveBg()->numChildren(), 9);
    // Tiles run row by row, with k % 3 giving the column and k / 3 the row. Tile 0 lies at (-237,
    // -317) and tile 4 at (0, 0). The steps are 3 short of the picture's size, so neighbours
    // overlap and no seam opens.
    for (int k = 0; k < 9; ++k) {
        const auto& tile = *s->caveBg()->getChildAt(k);
        EXPECT_EQ(tile.x(), (240 - 3) * (k % 3 - 1)) << k;
        EXPECT_EQ(tile.y(), (320 - 3) * (k / 3 - 1)) << k;
    }
    EXPECT_EQ(s->caveBg()->getChildAt(4).get(), s->mainCaveImage());
    EXPECT_EQ(s->caveGradation()->blendMode(), CustomBlendMode::CUSTOM_MULTIPLY);
    // The shading picture is 120 × 160 and has to be doubled to cover the tile.
    EXPECT_EQ(s->caveGradation()->getBounds(s.get()), platform::Rectangle(0, 0, 240, 320)) << "stretched over the centre tile";
    EXPECT_EQ(s->getBackgroundRectangle(), platform::Rectangle(0, 0, 240, 320));
    s->update();
    // Without a scroll a step leaves the cave where it is, since it has no drift of its own.
    EXPECT_EQ(s->caveBg()->x(), 0);
}

TEST_F(SkyReflectionTest, TheCaveFollowsTheWorldAtATenthAndWrapsByWholeTiles) {
    media->pictures[SkyReflection::SKY] = {240, 320, 0, 0};
    auto s = sky(true, false, false);
    struct Case {
        const char* what;
        double scrollX, scrollY;
        platform::Point offset;
    };
    // One after another, from (0, 0).
    const Case cases[] = {
        {"a tenth of the scroll, against it", 100, -200, {-10, 20}},
        {"exactly half a tile across is kept", 1100, 0, {-120, 20}},
        {"beyond half a tile it jumps by a whole tile", 1, 0, {-120.1 + 240, 20}},
        {"the same along, by the tile's height", 0, -1500, {119.9, 20 + 150 - 320}},
    };
    // The offsets build on each other. Across: -10, then -120, which is exactly half of 240 and
    // stays, then -120.1, which wraps to 119.9. Along: 20 + 150 = 170 is past 160, so it becomes
    // -150.
    for (const auto& c : cases) {
        s->scroll(c.scrollX, c.scrollY);
        EXPECT_NEAR(s->scrollOffset().x, c.offset.x, 1e-9) << c.what;
        EXPECT_NEAR(s->scrollOffset().y, c.offset.y, 1e-9) << c.what;
    }
    EXPECT_EQ(s->caveBg()->x(), 0) << "the offset shows at the next step";
    // scroll() only gathers the offset; update() is what moves the tiles. Several scrolls between
    // two steps therefore show as one move.
    s->update();
    EXPECT_NEAR(s->caveBg()->x(), 119.9, 1e-9);
    EXPECT_NEAR(s->caveBg()->y(), -150, 1e-9);
    // The rectangle follows the moved tile while its size stays the same, so whoever lays the
    // water out by it has to read it again after a step.
    const platform::Rectangle centre = s->getBackgroundRectangle();
    EXPECT_NEAR(centre.x, 119.9, 1e-9) << "the centre tile's rectangle moves with the cave";
    EXPECT_NEAR(centre.width, 240, 1e-9);
}

}  // namespace
}  // namespace rabbit
