// The water's composition pass drawn on the GPU from noise and ripple fields of known values: an
// undisturbed surface passes through, the highlight and slope thresholds whiten as stated, the
// distortion and ripple heights move the picture and a sample beyond the surface reads its edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "game/actor/water/RippleFilter.h"
#include "game/actor/water/RippleSource.h"
#include "game/actor/water/WaterFilter.h"
#include "game/actor/water/WaveSource.h"
#include "platform/display/Image.h"
#include "platform/display/Painter.h"
#include "platform/display/Quad.h"
#include "platform/display/RenderTexture.h"
#include "platform/gpu/GpuContext.h"
#include "support/gpu/TargetPixels.h"

namespace rabbit {
namespace {

constexpr int SW = 64, SH = 32;

// A noise picture of one red and one green level.
platform::BitmapData flatNoise(int red, int green) {
    const std::uint32_t argb = 0xFF000000u | (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8);
    return platform::BitmapData(WaveSource::TEXTURE_WIDTH, WaveSource::TEXTURE_HEIGHT, argb);
}

class WaterFilterTest : public ::testing::Test {
protected:
    // Both sources of these levels, a ripple field whose newest state is `ripple` (0xRRGGBB),
    // and the gains; the surface holds `paint`'s picture.
    void make(int red, int green, unsigned ripple, double scaleX = 5, double scaleY = 35) {
        for (int i = 0; i < 2; ++i)
            sources[static_cast<std::size_t>(i)] = std::make_unique<WaveSource>(i, WaveSource::Settings{}, flatNoise(red, green));
        field = std::make_unique<RippleSource>(0, 0, SW, SH, 32, 16, 0, 0);
        field->targetTexture().clear(ripple, 1);
        filter = std::make_shared<WaterFilter>(std::vector<WaveSource*>{sources[0].get(), sources[1].get()}, 1, 2, scaleX,
                                               scaleY, *field, SW, SH);
        surfaceImage = std::make_shared<platform::Image>(surface);
        surfaceImage->setFilter(filter);
    }
    // A horizontal ramp: column x has red 4x, green 255 - 4x, blue 128.
    void paintRamp() {
        for (int x = 0; x < SW; ++x) {
            platform::Quad column(1, SH, (unsigned(4 * x) << 16) | (unsigned(255 - 4 * x) << 8) | 0x80u);
            column.setX(x);
            surface->draw(column);
        }
    }
    void paintFlat(unsigned rgb) {
        platform::Quad all(SW, SH, rgb);
        surface->draw(all);
    }
    platform::BitmapData composed() {
        output->clear();
        output->draw(*surfaceImage);
        return testsupport::targetPixels(*output);
    }
    static int channel(std::uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

    std::unique_ptr<platform::GpuContext> gpu = platform::GpuContext::createHeadless(64, 64);
    std::shared_ptr<platform::RenderTexture> surface = std::make_shared<platform::RenderTexture>(SW, SH, true);
    std::shared_ptr<platform::RenderTexture> output = std::make_shared<platform::RenderTexture>(SW, SH, true);
    std::array<std::unique_ptr<WaveSource>, 2> sources;
    std::unique_ptr<RippleSource> field;
    std::shared_ptr<WaterFilter> filter;
    std::shared_ptr<platform::Image> surfaceImage;
};

// Pixels of the BitmapData read back are r, g, b, a bytes: getPixel32 gives 0xAARRGGBB.
constexpr int R = 16, G = 8, B = 0;

TEST_F(WaterFilterTest, AnUndisturbedSurfacePassesThroughPixelForPixel) {
    // Noise at the bias in both channels, a flat field with no slope.
    make(127, 127, 0x7F7F00);
    paintRamp();
    const platform::BitmapData in = testsupport::targetPixels(*surface), out = composed();
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x)
            for (int shift : {R, G, B})
                ASSERT_NEAR(channel(out.getPixel32(x, y), shift), channel(in.getPixel32(x, y), shift), 1) << x << "," << y;
}

TEST_F(WaterFilterTest, HighlightsAndSlopesWhitenBetweenTheirThresholds) {
    struct Case {
        const char* what;
        int green;
        int slope;
        // The share of white mixed into the surface's colour.
        double white;
    };
    const Case cases[] = {
        {"a mean highlight green of 172 adds nothing", 172, 0, 0},
        {"halfway between 172 and 188", 180, 0, 0.5},
        {"188 turns the pixel white", 188, 0, 1},
        {"far above, still white", 250, 0, 1},
        {"a slope of 35 adds nothing", 127, 35, 0},
        {"a slope halfway to 200", 127, 117, (117.0 - 35) / 165},
        {"a slope of 200 turns it white", 127, 200, 1},
    };
    for (const auto& c : cases) {
        make(127, c.green, 0x7F7F00u | unsigned(c.slope));
        paintFlat(0x204080);
        const std::uint32_t got = composed().getPixel32(SW / 2, SH / 2);
        const double want[3] = {0x20 + (255 - 0x20) * c.white, 0x40 + (255 - 0x40) * c.white, 0x80 + (255 - 0x80) * c.white};
        EXPECT_NEAR(channel(got, R), want[0], 3) << c.what;
        EXPECT_NEAR(channel(got, G), want[1], 3) << c.what;
        EXPECT_NEAR(channel(got, B), want[2], 3) << c.what;
    }
}

TEST_F(WaterFilterTest, TheNoiseAndTheRippleHeightMoveThePictureAndTheEdgeHoldsIt) {
    // Full red noise with a huge gain pushes every sample beyond the right edge: it reads the
    // edge column; no red pushes it beyond the left one.
    make(255, 127, 0x7F7F00, 1e4, 0);
    paintRamp();
    const platform::BitmapData in = testsupport::targetPixels(*surface);
    platform::BitmapData out = composed();
    for (int y = 0; y < SH; y += 5)
        for (int x = 0; x < SW; x += 7)
            ASSERT_NEAR(channel(out.getPixel32(x, y), R), channel(in.getPixel32(SW - 1, y), R), 1) << x << "," << y;
    make(0, 127, 0x7F7F00, 1e4, 0);
    paintRamp();
    out = composed();
    for (int x = 0; x < SW; x += 7) ASSERT_NEAR(channel(out.getPixel32(x, 3), R), channel(in.getPixel32(0, 3), R), 1) << x;

    // A mean red deviation d moves the picture by 5 d / 2... here by the gain 10 over the two
    // sources: red 178 is 51/255 above the bias in each source, 0.4 in all, 2 pixels.
    make(178, 127, 0x7F7F00, 10, 0);
    paintRamp();
    out = composed();
    for (int x = 8; x < SW - 8; x += 5)
        EXPECT_NEAR(channel(out.getPixel32(x, 10), R), 4 * (x + 2.0), 2) << "column " << x << " reads two to its right";

    // The highest ripple (red 255, h = 128/255) moves the picture by -20.48 h across.
    make(127, 127, 0xFF7F00);
    paintRamp();
    out = composed();
    const double shift = WaterFilter::RIPPLE_OFFSET_X * WaterFilter::RIPPLE_INPUT_WIDTH * (128.0 / 255);
    for (int x = 16; x < SW - 4; x += 5)
        EXPECT_NEAR(channel(out.getPixel32(x, 10), R), 4 * (x + shift), 2) << "column " << x;
}

TEST_F(WaterFilterTest, TheSurfaceIsReadAsItIsWithoutACopyAndTheSameAsACopy) {
    make(150, 140, 0x907F30);
    paintRamp();
    platform::Painter& painter = platform::Painter::forContext(*gpu);
    painter.resetFrameStats();
    const platform::BitmapData direct = composed();
    const int directSwitches = painter.frameStats().renderTargetChanges;
    filter->setReadsTextureDirectly(false);
    painter.resetFrameStats();
    const platform::BitmapData copied = composed();
    EXPECT_LT(directSwitches, painter.frameStats().renderTargetChanges) << "the copy costs a target of its own";
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x)
            for (int shift : {R, G, B})
                ASSERT_NEAR(channel(direct.getPixel32(x, y), shift), channel(copied.getPixel32(x, y), shift), 2) << x << "," << y;
}

TEST_F(WaterFilterTest, TheContrastMatricesAndTheProgramNameAreAsTheWaterReadsThem) {
    const auto highlight = WaterFilter::createContrastMatrix(172, 188, 2, 0.5);
    EXPECT_DOUBLE_EQ(highlight[16], 7.96875) << "the green column of the alpha row";
    EXPECT_DOUBLE_EQ(highlight[19] / 255, -10.75);
    EXPECT_DOUBLE_EQ(highlight[15] + highlight[17] + highlight[18], 0);
    const auto ripple = WaterFilter::createContrastMatrix(35, 200, 4, 1);
    EXPECT_DOUBLE_EQ(ripple[17], 255.0 / 165);
    EXPECT_DOUBLE_EQ(ripple[19] / 255, -35.0 / 165);
    for (int row = 0; row < 3; ++row) {
        EXPECT_DOUBLE_EQ(ripple[static_cast<std::size_t>(row * 5 + 4)], 255) << "white";
        for (int col = 0; col < 4; ++col) EXPECT_DOUBLE_EQ(ripple[static_cast<std::size_t>(row * 5 + col)], 0);
    }
    EXPECT_EQ(WaterFilter::componentColumn(1), 0);
    EXPECT_EQ(WaterFilter::componentColumn(2), 1);
    EXPECT_EQ(WaterFilter::componentColumn(4), 2);
    EXPECT_EQ(WaterFilter::componentColumn(8), 3);
    make(127, 127, 0x7F7F00);
    EXPECT_EQ(filter->programName(),
              "WaterFilter__rgba,linear,mipnone,repeat_rgba,linear,mipnone,repeat__rgba,linear,mipnone,clamp__"
              "rgba,linear,mipnone,clamp");
}

}  // namespace
}  // namespace rabbit
