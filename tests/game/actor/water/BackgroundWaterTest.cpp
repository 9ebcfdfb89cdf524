// The water surface in a play, on the GPU: its targets and output in place, the plain sky before
// the first frame, the patterns' drift and their share of the world's scroll for both water
// kinds, the ice with its effects and tweens, drops and dips refused while frozen, the graphics
// rebuilt on a new GPU context, and plain water when the targets cannot be made.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <cmath>

#include "core/AppInfo.h"
#include "display/CustomBlendMode.h"
#include "display/ScrollImage.h"
#include "game/RabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/ActorPool.h"
#include "game/actor/DisplayPicture.h"
#include "game/actor/effect/FreezeImpact.h"
#include "game/actor/effect/FreezeParticle.h"
#include "game/actor/effect/ShockWave.h"
#include "game/actor/water/BackgroundWater.h"
#include "game/actor/water/BackgroundWaterOcean.h"
#include "game/actor/water/RippleFilter.h"
#include "game/actor/water/RippleSource.h"
#include "game/actor/water/SkyReflection.h"
#include "game/actor/water/WaterFilter.h"
#include "game/level/ILevelMedia.h"
#include "game/level/LevelMedia.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/RenderTexture.h"
#include "platform/display/Sprite.h"
#include "platform/display/Texture.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "support/LogRecorder.h"
#include "support/gpu/TargetPixels.h"
#include "support/level/GamePlay.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/SizedPictureMedia.h"
#include "support/gpu/LosableContext.h"

namespace rabbit {
namespace {

constexpr std::uint32_t SKY_COLOR = 0xFF3080C0;

// The plain actors of a play, with the real water of the area.
class WaterFactory : public testsupport::RecordingPlayFactory {
public:
    // Both branches hand back a new object that the caller owns. Only the ocean's own area id gets
    // the ocean, so an unknown area falls through to the plain surface water.
    std::unique_ptr<IBackgroundWater> newWater(const std::string& areaId) override {
        if (areaId == BackgroundWaterOcean::AREA_ID) return std::make_unique<BackgroundWaterOcean>();
        return std::make_unique<BackgroundWater>();
    }
};

class BackgroundWaterTest : public ::testing::Test {
protected:
    // These are process-wide settings, so they must be in place before start() builds a play. The
    // view is 714 wide against a widest view of 960, and the 246 units between them show up later
    // in the base transform.
    BackgroundWaterTest() {
        CustomBlendMode::registerAll();
        AppInfo::currentView = AppInfo::View{0, 0, 714, 1280};
        AppInfo::maxView = AppInfo::View{0, 0, 960, 1280};
        auto media = std::make_shared<testsupport::SizedPictureMedia>();
        // The sky one colour, every other picture a small white square.
        media->pictures[SkyReflection::SKY] = {240, 320, 0, 0, SKY_COLOR};
        // set() returns the media it replaces, which the destructor puts back so that other tests
        // are not left with this one.
        previous = LevelMedia::set(media);
    }
    ~BackgroundWaterTest() override {
        // The play goes first, while its own media is still installed. Left to the member
        // destructors it would be torn down only after the media had been switched back.
        play.reset();
        LevelMedia::set(previous);
    }
    // The returned reference belongs to `play`. A second call builds the new play and then
    // destroys the old one, so references taken from an earlier call are dead afterwards.
    BackgroundWater& start(const std::string& area = "AREA1") {
        RabbitGameBody::Options options;
        options.factory = std::make_shared<WaterFactory>();
        play = std::make_unique<testsupport::GamePlay>(
            testsupport::LevelMapBuilder("begin@0,0; normal@0,-500 radius=100; goal@0,-900").build(), nullptr, options,
            TimeZone::MORNING, area);
        // The cast fails for a missing water as well as for one of another kind, and the throw
        // ends the test with a message instead of a null dereference.
        auto* water = dynamic_cast<BackgroundWater*>(play->body().water());
        if (!water) throw std::runtime_error("no surface water");
        return *water;
    }
    // Counts the pool's entries of type T that still exist. The exists() check matters because an
    // entry may stay in the container after its effect has ended.
    template <class T>
    int effects() {
        int n = 0;
        for (const auto& a : play->body().actorManager().effectPool().container())
            if (dynamic_cast<T*>(a.get()) && a->exists()) ++n;
        return n;
    }
    // Going from 0.98 to 0.02 gives -0.96, which rounds to -1, so the change is read as 0.04 and
    // not as a jump back. This holds only while a pattern moves less than half a texture between
    // the two readings.
    static platform::Point noiseMotion(const platform::Point& before, const platform::Point& after) {
        // Texture offsets in world units of motion on screen: minus the offset's change.
        // Offsets wrap within [0, 1): a change is read as the shortest way round.
        const auto change = [](double from, double to) { return to - from - std::round(to - from); };
        // World units covered by one whole texture: its width in target pixels divided by the
        // target pixels per world unit. With 512 pixels at half resolution that is 1024 units.
        const double k = WaveSource::TEXTURE_WIDTH / BackgroundWater::RESOLUTION;
        return {-change(before.x, after.x) * k, -change(before.y, after.y) * k};
    }

    // Members are destroyed in reverse order, so the loop outlives the GPU context. In manual mode
    // the tests decide when queued work runs.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    // Must exist before start(), since the water makes its targets while the play is built. Its
    // own 64 × 64 size has no bearing on the size of those targets.
    std::unique_ptr<platform::GpuContext> gpu = testsupport::losableContext(64, 64);
    std::shared_ptr<ILevelMedia> previous;
    std::unique_ptr<testsupport::GamePlay> play;
};

TEST_F(BackgroundWaterTest, TheWaterLiesUnderThePlayAtHalfResolutionAndShowsThePlainSkyFirst) {
    BackgroundWater& water = start();
    // An assertion that ends the test, because the texture and output pointers below are
    // dereferenced without another check.
    ASSERT_TRUE(water.drawn());
    EXPECT_EQ(water.surfaceTexture()->nativeWidth(), 357);
    EXPECT_EQ(water.surfaceTexture()->nativeHeight(), 640);
    EXPECT_EQ(water.outputTexture()->nativeWidth(), 357);
    platform::Image& output = *water.output();
    EXPECT_EQ(water.actorGraphic()->getChildIndex(&output), 0);
    // Pivot 178.5 at scale 2 puts the left edge at -357 and the right edge at 357, so the output
    // is centred on world x = 0.
    EXPECT_EQ(output.pivotX(), 357.0 / 2);
    EXPECT_EQ(output.scaleX(), 2);
    EXPECT_EQ(output.getBounds(water.actorGraphic().get()), platform::Rectangle(-357, 0, 714, 1280)) << "the whole view";
    EXPECT_EQ(water.actorGraphic()->parent(), play->body().actorManager().bgLayer().get());
    // The layer works in target pixels: world units are halved, and world x = 0 falls on the
    // middle column at 178.5.
    EXPECT_EQ(water.reflectionBaseLayer()->scaleX(), 0.5);
    EXPECT_EQ(water.reflectionBaseLayer()->x(), 357.0 / 2);
    // 640 / (320 - 2) on both axes, the widest view's picture centred on this one.
    const platform::Matrix& m = water.baseTransform();
    // The scale is about 2.0126. The offset is one scaled picture pixel to the left plus 246 / 4 =
    // 61.5, half of the widest view's extra width at half resolution, or about -63.51 in all.
    EXPECT_NEAR(m.a, 640.0 / 318, 1e-12);
    EXPECT_NEAR(m.tx, -640.0 / 318 - (960 - 714) / 4.0, 1e-9);
    // Read before any drawSurface call, so this is what the output holds from the start. The steps
    // of 37 and 29 sample 18 rows by 13 columns, and alpha is masked off because only the colour
    // is compared.
    const platform::BitmapData first = testsupport::targetPixels(*water.outputTexture());
    for (int y = 0; y < 640; y += 37)
        for (int x = 0; x < 357; x += 29) ASSERT_EQ(first.getPixel32(x, y) & 0xFFFFFF, SKY_COLOR & 0xFFFFFF) << x << "," << y;
}

TEST_F(BackgroundWaterTest, ThePatternsDriftAndFollowTheWorldsScrollByTheirShares) {
    struct Case {
        const char* area;
        // Motions on screen, world units per step, of each source's distortion and highlight.
        platform::Point distortion[2], highlight[2];
        // What a world scroll of (10, 30) does to the distortion pattern.
        platform::Point scrolled;
    };
    // The scroll ratio acts on the vertical share alone: 30 / 1.5 = 20 in the first row and 30 ×
    // 0.3 = 9 in the second, while sideways both follow the full 10. In the second row the
    // highlights drift at half the distortion's speed.
    const Case cases[] = {
        {"AREA1", {{-0.4, 0.2}, {0.3, 0.5}}, {{-0.4, 0.2}, {0.3, 0.5}}, {-10, -20}},
        {"AREA5", {{-0.4, -0.2}, {0.3, 0.5}}, {{-0.2, -0.1}, {0.15, 0.25}}, {-10, -9}},
    };
    for (const auto& c : cases) {
        // Each pass replaces the play, so the water and its filter have to be fetched again here.
        BackgroundWater& water = start(c.area);
        WaterFilter& filter = *water.waterFilter();
        for (std::size_t i = 0; i < 2; ++i) {
            // The origins are read again just before each step, so the second source is also
            // measured over a single step although the water has already moved once.
            const platform::Point d = filter.distortionOrigin(i), h = filter.highlightOrigin(i);
            water.main();
            const platform::Point dm = noiseMotion(d, filter.distortionOrigin(i));
            const platform::Point hm = noiseMotion(h, filter.highlightOrigin(i));
            EXPECT_NEAR(dm.x, c.distortion[i].x, 1e-6) << c.area << " source " << i;
            EXPECT_NEAR(dm.y, c.distortion[i].y, 1e-6) << c.area << " source " << i;
            EXPECT_NEAR(hm.x, c.highlight[i].x, 1e-6) << c.area << " highlight " << i;
            EXPECT_NEAR(hm.y, c.highlight[i].y, 1e-6) << c.area << " highlight " << i;
        }
        const platform::Point d = filter.distortionOrigin(0), h = filter.highlightOrigin(1);
        // Fetched before the scroll because the shift is written into the filter that is current
        // at that moment. No fixed step may come in between, or another filter could be the
        // current one.
        RippleFilter& ripple = water.rippleSource()->currentFilter();
        water.scroll(10, 30);
        const platform::Point dm = noiseMotion(d, filter.distortionOrigin(0)), hm = noiseMotion(h, filter.highlightOrigin(1));
        EXPECT_NEAR(dm.x, c.scrolled.x, 1e-6) << c.area;
        EXPECT_NEAR(dm.y, c.scrolled.y, 1e-6) << c.area;
        EXPECT_NEAR(hm.x, -10, 1e-6) << c.area << ": the highlights move with the world";
        EXPECT_NEAR(hm.y, -30, 1e-6) << c.area;
        // Cells of 1.5 × 714 / 512 and 1920 / 1024 world units: 4 whole cells across, 16 along.
        const RippleSource& field = *water.rippleSource();
        // Across, 10 / 2.092 is 4.78, so 4 cells go into the shift and about 1.63 units stay
        // behind as residue. Along, 30 / 1.875 is exactly 16. The filter holds the shift as a
        // fraction of the field, hence the product with the bounds.
        EXPECT_NEAR(ripple.scrollX() * field.bounds().width, 4 * field.scrollStepX(), 1e-9) << c.area;
        EXPECT_NEAR(ripple.scrollY() * field.bounds().height, 16 * field.scrollStepY(), 1e-9) << c.area;
        EXPECT_NEAR(field.scrollResidueX(), 10 - 4 * field.scrollStepX(), 1e-9) << c.area;
        // Compared as a std::string because `c.area` is a bare pointer, and comparing it with a
        // literal would compare addresses.
        EXPECT_EQ(water.scrollRatio(), std::string(c.area) == "AREA5" ? 0.3 : 1 / 1.5);
    }
}

TEST_F(BackgroundWaterTest, TheIceComesOnceStopsTheWaterAndThawsAfterItsFreezeHasLanded) {
    BackgroundWater& water = start();
    // Taken before the first freeze, so that only the particles made by freezing are counted.
    const int before = effects<FreezeParticle>();
    water.freeze();
    water.freeze();
    EXPECT_EQ(effects<FreezeParticle>() - before, 40) << "freezing twice makes one set of effects";
    EXPECT_EQ(effects<FreezeImpact>(), 1);
    EXPECT_EQ(effects<ShockWave>(), 1);
    ASSERT_NE(water.freezeSurface(), nullptr);
    ASSERT_NE(water.freezeLight(), nullptr);
    // From bottom to top the order is output, light, ice.
    EXPECT_GT(water.actorGraphic()->getChildIndex(water.freezeSurface()),
              water.actorGraphic()->getChildIndex(water.freezeLight()));
    EXPECT_GT(water.actorGraphic()->getChildIndex(water.freezeLight()), water.actorGraphic()->getChildIndex(water.output()));
    // No step has run since the freeze, so the fade has not begun.
    EXPECT_NEAR(water.freezeSurface()->alpha(), 0, 1e-12);

    // Frozen: no drift, no drops or dips, the highlights still follow the world.
    WaterFilter& filter = *water.waterFilter();
    // A copy of the origin, to compare with after the frozen steps.
    const platform::Point d = filter.distortionOrigin(0);
    water.addDrop(0, 600, 90, 60);
    water.addDip(0, 600, 90, 60);
    for (int i = 0; i < 30; ++i) water.main();
    EXPECT_EQ(filter.distortionOrigin(0), d);
    // The counts stay at zero, so pits are refused on the call itself and not kept for the thaw.
    EXPECT_EQ(water.rippleSource()->currentFilter().dropCount(), 0);
    EXPECT_EQ(water.rippleSource()->currentFilter().dipCount(), 0);
    // Thirty steps end partway through the fade. The wide bounds leave room for the shape of its
    // curve.
    EXPECT_GT(water.freezeSurface()->alpha(), 0.1) << "the ice fades in over two seconds";
    EXPECT_LT(water.freezeSurface()->alpha(), 0.6);

    // A thaw in the middle of the freeze lands it first (alpha 0.5, the light gone), then fades
    // the ice out over a second.
    auto* ice = water.freezeSurface();
    water.defreeze();
    // The frozen state ends at once, although the ice itself is still on screen and fading.
    EXPECT_FALSE(water.freezed());
    EXPECT_EQ(ice->alpha(), 0.5);
    EXPECT_EQ(water.freezeLight(), nullptr);
    water.main();
    EXPECT_LT(ice->alpha(), 0.5);
    water.addDrop(0, 600, 90, 60);
    EXPECT_EQ(water.rippleSource()->currentFilter().dropCount(), 1) << "drops land again at once";
    // With the step taken above this makes 61, enough to carry the one-second fade past its end.
    // `ice` must not be used after this loop, since the surface is gone by then.
    for (int i = 0; i < 60; ++i) water.main();
    EXPECT_EQ(water.freezeSurface(), nullptr) << "the ice went with the thaw";
    // The qualified call takes Sprite's own count, whatever the graphic's class declares under the
    // same name.
    EXPECT_EQ(water.actorGraphic()->platform::Sprite::numChildren(), 1) << "the output alone";
    water.defreeze();
    EXPECT_FALSE(water.freezed()) << "thawing open water does nothing";
}

TEST_F(BackgroundWaterTest, DropsAndDipsMadeWhileFrozenLeaveNoTraceAfterTheThaw) {
    BackgroundWater& water = start();
    auto& actors = play->body().actorManager();
    water.freeze();
    water.addDrop(0, 600, 200, 200);
    // A fixed step and a drawn frame take turns as in a running play. Both are needed, because the
    // field's buffers turn only in a fixed step that follows a drawn one.
    for (int i = 0; i < 3; ++i) {
        water.main();
        water.drawSurface(*actors.waterLayer());
    }
    water.defreeze();
    for (int i = 0; i < 3; ++i) {
        water.main();
        water.drawSurface(*actors.waterLayer());
    }
    // Red is the height and 127 is its rest value. The refused drop of 200 × 200 units would cover
    // roughly 96 × 107 cells, so a grid of every 16th cell could not miss it.
    const platform::BitmapData field = testsupport::targetPixels(water.rippleSource()->targetTexture());
    for (int y = 0; y < 1024; y += 16)
        for (int x = 0; x < 512; x += 16)
            ASSERT_EQ((field.getPixel32(x, y) >> 16) & 0xFF, 127u) << "flat at " << x << "," << y;
}

TEST_F(BackgroundWaterTest, ANewGpuContextBuildsTheGraphicsAgainUnderTheIce) {
    BackgroundWater& water = start();
    // The scroll comes before the loss, so that the zero mapPoint checked below belongs to a
    // filter that was rebuilt after having been scrolled.
    water.scroll(40, 40);
    // Freezing first puts ice above the output, which makes the child order after the rebuild
    // worth checking.
    water.freeze();
    // Held, so that the new output cannot take the old one's place in memory.
    const std::shared_ptr<platform::DisplayObject> old = water.actorGraphic()->getChildAt(0);
    ASSERT_EQ(old.get(), water.output());
    gpu->simulateContextLoss();
    // The graphics are rebuilt by work that runs on the event loop, so nothing is checked until it
    // has been drained.
    loop.drain();
    ASSERT_TRUE(water.drawn());
    ASSERT_NE(water.output(), old.get());
    EXPECT_EQ(water.actorGraphic()->getChildIndex(water.output()), 0) << "beneath the ice";
    EXPECT_EQ(water.waterFilter()->mapPoint, platform::Point(0, 0)) << "the distortion starts again";
    const platform::BitmapData sky = testsupport::targetPixels(*water.outputTexture());
    EXPECT_EQ(sky.getPixel32(100, 300) & 0xFFFFFF, SKY_COLOR & 0xFFFFFF) << "the new output shows the sky";
    water.drawSurface(*play->body().actorManager().waterLayer());
    const platform::BitmapData drawn = testsupport::targetPixels(*water.outputTexture());
    // Only alpha is compared, because the colour now depends on the patterns and no longer equals
    // the plain sky.
    EXPECT_EQ((drawn.getPixel32(100, 300) >> 24) & 0xFF, 255u) << "and the water draws again";
}

TEST_F(BackgroundWaterTest, TargetsThatCannotBeMadeAreNamedAndPlainWaterStandsIn) {
    testsupport::LogRecorder log;
    // The context goes before the play is built, so the very first texture the water asks for
    // already fails. The recorder above has to be listening by then.
    gpu.reset();
    BackgroundWater& water = start();
    EXPECT_FALSE(water.drawn());
    ASSERT_NE(water.plainWater(), nullptr);
    EXPECT_EQ(water.actorGraphic()->getChildIndex(water.plainWater()), 0);
    // The message must name the texture with its size and format, so that a log from a player's
    // machine tells which target failed.
    EXPECT_TRUE(log.contains("noise texture 0 (512 x 512 RGBA8)")) << ::testing::PrintToString(log.texts());
    EXPECT_TRUE(log.contains("plain water")) << ::testing::PrintToString(log.texts());
    // The play goes on: steps, frames, scrolls, drops and the ice do no harm.
    water.addDrop(0, 0, 90, 60);
    // There are no expectations from here on. The test passes if none of these calls throws or
    // crashes without targets, with the whole play stepped at the end.
    water.scroll(5, 5);
    water.main();
    water.drawSurface(*play->body().actorManager().waterLayer());
    water.freeze();
    water.defreeze();
    play->step(5);
}

}  // namespace
}  // namespace rabbit
