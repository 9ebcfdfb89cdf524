// The window's size against the display's usable area: what fits is kept, what does not is
// scaled down to it with its ratio, and an unknown area changes nothing.
#include <gtest/gtest.h>

#include "platform/gpu/WindowFit.h"

namespace {

TEST(WindowFitTest, ASizeBeyondTheUsableAreaIsScaledDownKeepingItsRatio) {
    const struct {
        int width, height, maxWidth, maxHeight;
        std::pair<int, int> expected;
    } cases[] = {
        {360, 640, 1920, 1040, {360, 640}},    // fits
        {1920, 1040, 1920, 1040, {1920, 1040}},  // exactly
        {1080, 1920, 1920, 1040, {585, 1040}},   // too tall: the height decides
        {4000, 1000, 1920, 1040, {1920, 480}},   // too wide: the width decides
        {8192, 8192, 1366, 728, {728, 728}},
        {8192, 16, 1000, 1000, {1000, 1}},       // a side never goes below one pixel
        {1080, 1920, 0, 0, {1080, 1920}},        // no area known
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto fitted = platform::WindowFit::within(c.width, c.height, c.maxWidth, c.maxHeight);
        EXPECT_EQ(fitted, c.expected);
        EXPECT_LE(fitted.first, c.maxWidth > 0 ? c.maxWidth : fitted.first);
        EXPECT_LE(fitted.second, c.maxHeight > 0 ? c.maxHeight : fitted.second);
    }
}

}  // namespace
