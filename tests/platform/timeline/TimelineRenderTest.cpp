/*
 * Renders a timeline clip through a display tree into a headless 64 × 64 buffer and checks single
 * pixels. One helper clears, renders and reads back. Between its calls the test hides a part,
 * jumps to another frame and finally hides the whole clip, so each read shows the effect of the
 * change before it.
 */
#include <gtest/gtest.h>

#include "platform/audio/NullAudioDevice.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/timeline/TimelineBundle.h"
#include "platform/timeline/TimelineClip.h"
#include "platform/timeline/TimelinePlayer.h"
#include "support/TimelineFixtures.h"

using namespace platform;

namespace {

TEST(TimelineRenderTest, AClipDrawsItsPartsInTheDisplayTreeAndFollowsItsFrames) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    auto gpu = GpuContext::createHeadless(64, 64);
    NullAudioDevice audio;
    TimelinePlayer player(&audio);
    auto root = std::make_shared<Sprite>();
    DisplayTree tree(gpu.get(), root, Rectangle(0, 0, 64, 64));
    tree.start();
    auto clip = TimelineClip::create(TimelineBundle::parse(testsupport::rabbitTimelineZip(), "REEL_DRAW"), "", &player);
    clip->setPosition(16, 40);
    root->addChild(clip);
    auto frame = [&] {
        gpu->clear(0, 0, 0, 1);
        tree.render();
        return gpu->readBackBuffer();
    };
    // Frame 1: the red body (20 × 10 around its centre) at (16, 40), under the quarter-opaque
    // blue hit area (30 × 30 from (21, 20)).
    BitmapData px = frame();
    // A quarter of full blue over the opaque black clear is 255 × 0.25, rounded to 64 or 0x40.
    EXPECT_EQ(px.getPixel32(40, 25), 0xFF000040u);
    // The hit area spans x 21 to 51, so it would tint the pixel at x 30 checked below.
    clip->part("hit_head")->object->setVisible(false);
    px = frame();
    EXPECT_EQ(px.getPixel32(12, 40), 0xFFFF0000u);
    EXPECT_EQ(px.getPixel32(30, 40), 0xFF000000u);
    // Frame 7: half way through its tween to x 40, so 20 further right.
    clip->gotoAndStop(7);
    px = frame();
    EXPECT_EQ(px.getPixel32(12, 40), 0xFF000000u);
    // The body has moved from x 6..26 to x 26..46.
    EXPECT_EQ(px.getPixel32(32, 40), 0xFFFF0000u);
    // A hidden clip draws nothing.
    clip->setVisible(false);
    px = frame();
    EXPECT_EQ(px.getPixel32(32, 40), 0xFF000000u);
}

}  // namespace
