/*
 * Checks how a raw screen size becomes a used area, a scale factor and a logical view, and how the
 * camera follows from them. The first two tests compute a fit, hand its height and scale on to
 * GameCamera::compute, and compare both results with listed numbers or with formulas worked out in
 * the test. The last two apply a fit, which writes the values of Terminal and AppInfo, and so
 * create an ApplicationContext first to hold them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/ApplicationContext.h"
#include "core/AppInfo.h"
#include "core/GameCamera.h"
#include "core/ScreenFit.h"
#include "core/Terminal.h"

using namespace rabbit;
using View = AppInfo::View;

namespace {

// W and H are the whole screen in pixels, width and height the part of it that is used, csf the
// pixels per logical unit. The last three are the camera's half height, half width and distance,
// all whole numbers.
struct FitCase {
    std::uint32_t W, H;
    double csf;
    std::uint32_t width, height;
    View current;
    int hh, hw, d;
};

TEST(ScreenFitTest, TheListedScreens) {
    // At 640x640 the ratio 1 is above 3:4, so the height stays, the scale is 640 / 1280 = 0.5, the
    // width is cut to 640 * 3 / 4 = 480, and the 960 wide view starts at (714 - 960) / 2 = -123.
    // At 360x640 nothing is cut: the view is 360 * 1280 / 640 = 720 wide and starts at -3.
    for (auto c : {FitCase{360, 640, 0.5, 360, 640, {-3, 0, 720, 1280}, 320, 180, 750},
                   FitCase{357, 714, 0.5, 357, 640, {0, 0, 714, 1280}, 320, 160, 750},
                   FitCase{640, 640, 0.5, 480, 640, {-123, 0, 960, 1280}, 320, 320, 750},
                   // Exactly 714:1280 and exactly 3:4 take the middle branch: nothing is cut.
                   FitCase{714, 1280, 1, 714, 1280, {0, 0, 714, 1280}, 640, 357, 1500},
                   FitCase{960, 1280, 1, 960, 1280, {-123, 0, 960, 1280}, 640, 480, 1500}}) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        ScreenFit fit = ScreenFit::compute(c.W, c.H);
        EXPECT_DOUBLE_EQ(fit.contentScaleFactor, c.csf);
        EXPECT_EQ(fit.width, c.width);
        EXPECT_EQ(fit.height, c.height);
        EXPECT_EQ(fit.currentView, c.current);
        EXPECT_EQ(fit.minView, (View{0, 0, 714, 1280}));
        EXPECT_EQ(fit.maxView, (View{-123, 0, 960, 1280}));
        // The camera takes the used height but the ratio of the uncut screen, so 640x640 gives a
        // half width of 320, not the 240 of the used area.
        GameCamera cam = GameCamera::compute(fit.height, c.W, c.H, fit.contentScaleFactor);
        EXPECT_EQ(cam.halfHeight, c.hh);
        EXPECT_EQ(cam.halfWidth, c.hw);
        EXPECT_EQ(cam.distance, c.d);
        EXPECT_EQ(cam.nearPlane, 0);
        EXPECT_EQ(cam.farPlane, 2.0 * c.d);
        // Both offsets multiply the distance by an angle in radians, not by a sine or cosine: for
        // d = 750, eyeY is about 547.3 and eyeZ about -630.8.
        EXPECT_DOUBLE_EQ(cam.eyeY, c.d * std::asin(1 / 1.5));
        EXPECT_DOUBLE_EQ(cam.eyeZ, -c.d * std::acos(1 / 1.5));
    }
}

// Other sizes, checked against the fit's formulas worked out here.
TEST(ScreenFitTest, OtherSizesFollowTheFormulas) {
    // 713, 715 and 961 by 1280 lie one pixel beyond or inside the limits of 714 and 960, so a
    // limit that moved slightly would send them down another branch.
    for (auto [W, H] : {std::pair<std::uint32_t, std::uint32_t>{1080, 1920}, {720, 1280}, {1440, 3120},
                        {1536, 2048}, {1200, 1200}, {2048, 1536}, {100, 1000}, {713, 1280}, {715, 1280}, {961, 1280}}) {
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        ScreenFit fit = ScreenFit::compute(W, H);
        double r = double(W) / H;
        // Only one of the two sizes is ever cut, and never grown.
        EXPECT_TRUE(fit.width == W || fit.height == H);
        EXPECT_LE(fit.width, W);
        EXPECT_LE(fit.height, H);
        if (r < 714.0 / 1280) {
            EXPECT_DOUBLE_EQ(fit.contentScaleFactor, W / 714.0);
            // The small addend keeps a product that should be whole, but lands just under it in
            // floating point, from being truncated one pixel short.
            EXPECT_EQ(fit.height, std::uint32_t(W * 1280 / 714.0 + 1e-9));
            EXPECT_EQ(fit.currentView, (View{0, 0, 714, 1280}));
        } else if (r > 0.75) {
            EXPECT_DOUBLE_EQ(fit.contentScaleFactor, H / 1280.0);
            EXPECT_EQ(fit.width, std::uint32_t(H * 3 / 4));
            EXPECT_EQ(fit.currentView, (View{-123, 0, 960, 1280}));
        } else {
            double w = W * 1280.0 / H;
            EXPECT_DOUBLE_EQ(fit.contentScaleFactor, H / 1280.0);
            EXPECT_NEAR(fit.currentView.width, w, 1e-9);
            EXPECT_NEAR(fit.currentView.x, (714 - w) / 2, 1e-9);
            EXPECT_GE(fit.currentView.width, 714 - 1e-9);
            EXPECT_LE(fit.currentView.width, 960 + 1e-9);
        }
        // The used area shows exactly the current view at the scale factor.
        EXPECT_NEAR(fit.currentView.width * fit.contentScaleFactor, fit.width, 1.0);
        // Used sizes are whole pixels, hence the tolerance of one: for 100x1000 the exact height
        // is about 179.27 and the used one 179.
        EXPECT_NEAR(1280 * fit.contentScaleFactor, fit.height, 1.0);
        GameCamera cam = GameCamera::compute(fit.height, W, H, fit.contentScaleFactor);
        EXPECT_EQ(cam.halfHeight, int(fit.height / 2));
        // Rounding happens twice, first on the half height: 1440x3120 has a used height of 2581,
        // half of it 1290, and 1290 * 1440 / 3120 = 595.4 becomes 595.
        EXPECT_EQ(cam.halfWidth, int(std::floor(cam.halfHeight * double(W) / H)));
        EXPECT_EQ(cam.distance, int(std::floor(1500 * fit.contentScaleFactor)));
    }
}

TEST(ScreenFitTest, ApplyWritesTerminalAndTheViews) {
    ApplicationContext context;  // Terminal's values are this run's
    ScreenFit::compute(640, 640).apply();
    EXPECT_EQ(Terminal::width, 480u);
    EXPECT_EQ(Terminal::height, 640u);
    EXPECT_DOUBLE_EQ(Terminal::contentScaleFactor, 0.5);
    ASSERT_TRUE(AppInfo::currentView.has_value());
    EXPECT_EQ(*AppInfo::currentView, (View{-123, 0, 960, 1280}));
    EXPECT_EQ(*AppInfo::minView, (View{0, 0, 714, 1280}));
}

TEST(ScreenFitTest, TheViewsAreTheRunsAndANewRunStartsWithoutThem) {
    ApplicationContext run;
    ScreenFit::compute(640, 640).apply();
    {
        // A nested context starts with empty views although the outer run has applied its fit;
        // when it ends, the outer values must be back untouched.
        ApplicationContext next;
        EXPECT_FALSE(AppInfo::currentView.has_value());
        EXPECT_FALSE(AppInfo::minView.has_value());
        EXPECT_EQ(AppInfo::view(), (View{0, 0, AppInfo::STAGE_MIN_WIDTH, AppInfo::STAGE_HEIGHT})) << "the narrowest before a fit";
        ScreenFit::compute(360, 640).apply();
        EXPECT_DOUBLE_EQ(AppInfo::currentView->width, 360.0 * AppInfo::STAGE_HEIGHT / 640) << "its own fit";
    }
    ASSERT_TRUE(AppInfo::currentView.has_value());
    EXPECT_EQ(*AppInfo::currentView, (View{-123, 0, 960, 1280})) << "the outer run keeps its own";
}

}  // namespace
