// The water's drifting noise: a seamless picture of independent red and green noise around mid
// grey, the same for the same seed, and its texture back after a new GPU context, from the kept
// picture or, when the picture was let go, from the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "display/ScrollImage.h"
#include "game/actor/water/WaveSource.h"
#include "platform/display/RenderTexture.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "support/gpu/TargetPixels.h"

namespace rabbit {
namespace {

// Checks the noise texture at two levels: the pixel arithmetic of the static noise function, and
// the picture a live source shows before and after its GPU context is lost. This helper picks one
// colour byte out of a packed pixel, with shift 16 for red and 8 for green. The context tests draw
// the source into a render texture and read that back, so they compare what reaches the screen.
// They create the event loop before the context, and drain it after a simulated loss before
// drawing again.
int channel(const platform::BitmapData& b, int x, int y, int shift) { return int((b.getPixel32(x, y) >> shift) & 0xFF); }

TEST(WaveSourceTest, TheNoiseTilesSeamlesslyWithIndependentChannelsAroundMidGrey) {
    const WaveSource::Settings settings{-0.4, 0.2, 96, 12, 1, true};
    const platform::BitmapData a = WaveSource::noise(settings, 1234), again = WaveSource::noise(settings, 1234);
    EXPECT_EQ(a.pixels(), again.pixels()) << "the same seed, the same picture";
    EXPECT_NE(a.pixels(), WaveSource::noise(settings, 1235).pixels());
    const int n = WaveSource::TEXTURE_WIDTH;
    long sum = 0;
    // Steps are the largest difference between the first two lines of texels, wraps the largest
    // between the last line and the first. Tiling puts the last line beside the first, so both
    // should be of similar size.
    int sameChannels = 0, acrossStep = 0, acrossWrap = 0, alongStep = 0, alongWrap = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            sum += channel(a, x, y, 16) + channel(a, x, y, 8);
            if (channel(a, x, y, 16) == channel(a, x, y, 8)) ++sameChannels;
        }
    for (int i = 0; i < n; ++i)
        for (int shift : {16, 8}) {
            // The width also bounds the rows here, so the scan relies on a picture at least as
            // high as it is wide.
            acrossStep = std::max(acrossStep, std::abs(channel(a, 1, i, shift) - channel(a, 0, i, shift)));
            acrossWrap = std::max(acrossWrap, std::abs(channel(a, n - 1, i, shift) - channel(a, 0, i, shift)));
            alongStep = std::max(alongStep, std::abs(channel(a, i, 1, shift) - channel(a, i, 0, shift)));
            alongWrap = std::max(alongWrap, std::abs(channel(a, i, n - 1, shift) - channel(a, i, 0, shift)));
        }
    EXPECT_NEAR(double(sum) / (2.0 * n * n), 127.5, 12) << "around mid grey";
    EXPECT_LT(sameChannels, n * n / 10) << "red and green are noises of their own";
    // The limit scales with the noise's own roughness: a largest step of 3 allows a wrap of 8. The
    // added 2 leaves room for rounding when the steps are close to zero.
    EXPECT_LE(acrossWrap, 2 * acrossStep + 2) << "the last column meets the first as its neighbours meet";
    EXPECT_LE(alongWrap, 2 * alongStep + 2) << "the last row meets the first";
    EXPECT_GT(alongStep, acrossStep) << "features are 12 texels along and 96 across";
}

TEST(WaveSourceTest, ANewGpuContextGetsTheNoiseBackFromThePictureOrTheSeed) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    auto gpu = platform::GpuContext::createHeadless(64, 64);
    // The losses are simulated: said beforehand, as a context that can be lost would say it.
    gpu->setContextLossPossible(true);
    for (bool keep : {true, false}) {
        WaveSource source(0, WaveSource::Settings{0.3, 0.5, 48, 6, 0.5, keep});
        EXPECT_EQ(source.base().has_value(), keep);
        platform::RenderTexture shown(WaveSource::TEXTURE_WIDTH, WaveSource::TEXTURE_HEIGHT, false);
        shown.draw(source.image());
        const platform::BitmapData before = testsupport::targetPixels(shown);
        gpu->simulateContextLoss();
        loop.drain();
        // The target is drawn anew, so the pixels read next come from the source's texture on the
        // restored context.
        shown.draw(source.image());
        const platform::BitmapData after = testsupport::targetPixels(shown);
        EXPECT_EQ(after.pixels(), before.pixels()) << (keep ? "from the kept picture" : "from the seed");
        // Comparing with before alone would also pass if both pictures were wrong in the same way,
        // so the noise is computed again from the source's seed.
        EXPECT_EQ(after.pixels(), [&] {
            platform::BitmapData expected = WaveSource::noise(WaveSource::Settings{0.3, 0.5, 48, 6, 0.5, keep}, source.seed());
            return expected.pixels();
        }()) << "the texture is the seed's noise";
    }
}

TEST(WaveSourceTest, OnAContextThatIsNeverLostOnlyAPictureNoSeedMakesAgainIsKept) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    auto gpu = platform::GpuContext::createHeadless(64, 64);
    ASSERT_FALSE(gpu->contextLossPossible());
    const WaveSource::Settings keeping{0.3, 0.5, 48, 6, 0.5, true};
    WaveSource seeded(0, keeping);
    EXPECT_FALSE(seeded.base().has_value()) << "its picture would never be used again";
    // This picture is handed in ready made, and the source cannot derive it from its own seed, so
    // it has to keep it.
    WaveSource given(1, keeping, WaveSource::noise(keeping, 77));
    ASSERT_TRUE(given.base().has_value());
    EXPECT_EQ(given.base()->pixels(), WaveSource::noise(keeping, 77).pixels());
}

}  // namespace
}  // namespace rabbit
