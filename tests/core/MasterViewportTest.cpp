/*
 * Checks the layer tree that MasterViewport builds once the start-up has finished: where logical
 * points land on screens of different shapes, what lies above what, and which scene comes first.
 * The frame fixture runs the entry object up to its running state, after which the static layers
 * can be read. Positions are compared as global coordinates, drawing order as the order of
 * children, and touches through the stage's hit test.
 */
#include <gtest/gtest.h>

#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "platform/display/Quad.h"
#include "scene/AbstractScene.h"
#include "scene/BootScene.h"
#include "support/frame/TreeOnlyGraphics.h"

using namespace rabbit;
using platform::Point;

namespace {

// One screen size with its expected geometry, at a scale of 0.5 in all three cases used. On
// 360x640 the used area is 720 logical units wide, 6 more than 714, so the left edge is -3. On
// 640x640 it stops at 960 units or 480 pixels, which leaves (640 - 480) / 2 = 80 pixels per side
// bar and a left edge of (714 - 960) / 2 = -123. On 357x714 the height of 640 leaves (714 - 640) /
// 2 = 37 pixels above and below.
struct Placement {
    std::uint32_t W, H;
    Point logical;      // a logical point ...
    Point gpuPixel;     // ... lies here in every layer of the 2D trees
    Point nativePixel;  // ... and here in the native layer
    int bars;
    double barWidth, barHeight;
};

Point pixelOf(const std::shared_ptr<platform::Sprite>& layer, Point logical) { return layer->localToGlobal(logical); }

void expectNear(Point a, Point b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

TEST(MasterViewportTest, LayersMapLogicalPointsToTheSamePixelsAndBarsLetterbox) {
    for (auto c : {Placement{360, 640, {-3, 0}, {0, 0}, {0, 0}, 0, 0, 0},
                   Placement{640, 640, {-123, 0}, {80, 0}, {0, 0}, 2, 80, 640},
                   Placement{357, 714, {0, 0}, {0, 37}, {0, 0}, 2, 357, 37}}) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        testsupport::FrameFixture frame(c.W, c.H);
        ASSERT_TRUE(frame.rabbit->running());
        // The list holds the addresses of the static pointers, and each is checked for null before
        // its layer is used.
        for (auto* layer : {&MasterViewport::backgroundRoot, &MasterViewport::foregroundRoot, &MasterViewport::windowLayer,
                            &MasterViewport::windowEffectLayer, &MasterViewport::adLayer}) {
            ASSERT_TRUE(*layer);
            expectNear(pixelOf(*layer, c.logical), c.gpuPixel, "layer");
            // The bottom of the logical screen is the bottom of the used area.
            EXPECT_NEAR(pixelOf(*layer, {0, 1280}).y, c.gpuPixel.y + 1280 * Terminal::contentScaleFactor, 1e-9);
        }
        // The native layer is measured from the corner of the used area, not of the screen: on
        // 640x640 the same point is at x 0 here and at x 80 in the other layers.
        expectNear(pixelOf(MasterViewport::nativeLayer, c.logical), c.nativePixel, "native layer");
        ASSERT_EQ(MasterViewport::bars.size(), std::size_t(c.bars));
        for (auto& bar : MasterViewport::bars) {
            auto b = bar->getBounds(nullptr);
            EXPECT_NEAR(b.width, c.barWidth, 1e-9);
            EXPECT_NEAR(b.height, c.barHeight, 1e-9);
            EXPECT_EQ(bar->color(), 0x000000u);
        }
        if (c.bars) {
            // The bars lie at the two edges of the screen.
            auto first = MasterViewport::bars[0]->getBounds(nullptr), second = MasterViewport::bars[1]->getBounds(nullptr);
            EXPECT_NEAR(first.x, 0, 1e-9);
            EXPECT_NEAR(first.y, 0, 1e-9);
            // Testing the far corner of the second bar fits both layouts: side bars end at the
            // right edge, top and bottom bars at the lower one.
            EXPECT_NEAR(second.right(), c.W, 1e-9);
            EXPECT_NEAR(second.bottom(), c.H, 1e-9);
        }
    }
}

TEST(MasterViewportTest, DrawingOrderWindowsOverScenesEffectsOverWindowsBarsOverAllNativeLayerThenNativeOverlayLast) {
    // A square screen is chosen because it has bars, which the order and the touch checks need.
    testsupport::FrameFixture frame(640, 640);
    auto& fg = *frame.graphics.fgRoot;
    std::vector<platform::DisplayObject*> order;
    for (auto& child : fg.children()) order.push_back(child.get());
    std::vector<platform::DisplayObject*> expected{MasterViewport::foregroundRoot.get(), MasterViewport::windowLayer.get(),
                                                   MasterViewport::windowEffectLayer.get(), MasterViewport::adLayer.get(),
                                                   MasterViewport::bars[0].get(), MasterViewport::bars[1].get(),
                                                   MasterViewport::nativeLayer.get(), MasterViewport::nativeOverlay.get()};
    EXPECT_EQ(order, expected);
    // A window over the whole used area takes a touch from the scene beneath; a bar takes it
    // from everything of the trees.
    auto sceneQuad = std::make_shared<platform::Quad>(960, 1280);
    // From -123 a width of 960 reaches 837, the full used area of this screen.
    sceneQuad->setX(-123);
    MasterViewport::foregroundRoot->addChild(sceneQuad);
    auto window = std::make_shared<platform::Quad>(960, 1280);
    window->setX(-123);
    MasterViewport::windowLayer->addChild(window);
    auto* stage = frame.graphics.foreground->stage().get();
    EXPECT_EQ(stage->hitTest({320, 320}), window.get());
    // Pixel 40 lies inside the left bar, which covers 0 to 80, while 320 above is the middle of
    // the used area.
    EXPECT_EQ(stage->hitTest({40, 320}), MasterViewport::bars[0].get());
    // The monitor is attached to no layer.
    ASSERT_TRUE(MasterViewport::monitor);
    EXPECT_EQ(MasterViewport::monitor->parent(), nullptr);
}

TEST(MasterViewportTest, TheFirstSceneIsTheBootSceneOnTheLayers) {
    testsupport::FrameFixture frame;
    auto* boot = dynamic_cast<BootScene*>(AbstractScene::current());
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(MasterViewport::backgroundRoot->numChildren(), 1);
    EXPECT_EQ(MasterViewport::foregroundRoot->numChildren(), 1);
    EXPECT_EQ(MasterViewport::nativeLayer->numChildren(), 1);
}

}  // namespace
