/*
 * Checks how sliced images divide a set size between fixed borders and stretching middles, and
 * which source decides the screen's DPI. The image tests reduce the slice rectangles to their
 * distinct edges, so one short list per axis describes the whole grid. The DPI test changes
 * process-wide state and therefore resets it at both ends.
 */
#include <gtest/gtest.h>

#include "platform/display/Texture.h"
#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"
#include "platform/ui/DeviceCapabilities.h"
#include "platform/ui/SlicedImage.h"

using namespace platform;

namespace {

// Gathers the left and right (or top and bottom) edges, drops exact duplicates and sorts the rest.
// Columns 0-20, 20-180 and 180-200 give {0, 20, 180, 200}. Values that differ by even a rounding
// error stay separate.
std::vector<double> edges(const std::vector<Rectangle>& rects, bool horizontal) {
    std::vector<double> out;
    for (auto& r : rects) {
        double a = horizontal ? r.x : r.y, b = horizontal ? r.right() : r.bottom();
        for (double v : {a, b})
            if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Scale9Image, CornersKeepTheirSizeAndTheCentreStretches) {
    auto texture = Texture::empty(100, 40);
    // The centre covers 20-80 across and 10-30 down, which leaves borders of 20 and 10. At 200 by
    // 100 the far borders therefore start at 180 and 90.
    auto image = std::make_shared<Scale9Image>(texture, Rectangle(20, 10, 60, 20));
    image->setSize(200, 100);
    image->validate();
    EXPECT_EQ(edges(image->sliceRects(), true), (std::vector<double>{0, 20, 180, 200}));
    EXPECT_EQ(edges(image->sliceRects(), false), (std::vector<double>{0, 10, 90, 100}));
    EXPECT_EQ(image->sliceRects().size(), 9u);
    EXPECT_DOUBLE_EQ(image->width(), 200) << "sized, not scaled";
    EXPECT_DOUBLE_EQ(image->scaleX(), 1);
    EXPECT_EQ(image->hitTest({199, 99}), image.get());
    EXPECT_EQ(image->hitTest({201, 50}), nullptr);

    // Smaller than its fixed parts: they shrink in proportion, the centre vanishes.
    image->setSize(20, 40);
    // The side borders need 40 but get 20, so each is halved to 10; the centre's two edges meet at
    // 10 and count once.
    EXPECT_EQ(edges(image->sliceRects(), true), (std::vector<double>{0, 10, 20}));
    EXPECT_THROW(Scale9Image(texture, Rectangle(50, 0, 60, 10)), Error) << "centre outside the texture";
}

TEST(Scale3Image, OnlyTheMiddleRegionStretches) {
    auto texture = Texture::empty(30, 12);
    // The first 10 and the last 10 of the 30 stay fixed, so at 100 the middle runs from 10 to 90.
    auto across = std::make_shared<Scale3Image>(texture, 10, 10);
    across->setSize(100, 24);
    EXPECT_EQ(edges(across->sliceRects(), true), (std::vector<double>{0, 10, 90, 100}));
    EXPECT_EQ(edges(across->sliceRects(), false), (std::vector<double>{0, 24})) << "the other direction stretches whole";
    auto down = std::make_shared<Scale3Image>(Texture::empty(12, 30), 5, 20, Scale3Image::Direction::Vertical);
    down->setSize(12, 60);
    EXPECT_EQ(edges(down->sliceRects(), false), (std::vector<double>{0, 5, 55, 60}));
}

TEST(DeviceCapabilities, DpiComesFromTheSettingThenCodeThenTheDisplay) {
    Settings::reset();
    DeviceCapabilities::setDpi(0);
    EXPECT_GT(DeviceCapabilities::dpi(), 0);
    DeviceCapabilities::setDpi(320);
    EXPECT_DOUBLE_EQ(DeviceCapabilities::dpi(), 320);
    EXPECT_DOUBLE_EQ(DeviceCapabilities::screenInches(640), 2);
    // The code's 320 is still set here, so reading 480 proves that the setting wins.
    Settings::set("SCREEN_DPI", "480");
    EXPECT_DOUBLE_EQ(DeviceCapabilities::dpi(), 480);
    Settings::reset();
    DeviceCapabilities::setDpi(0);
}

}  // namespace
