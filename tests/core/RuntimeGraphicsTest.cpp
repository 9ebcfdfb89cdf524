#include <gtest/gtest.h>

#include <cmath>

#include "Rabbit.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "core/InvokeObserver.h"
#include "core/MasterViewport.h"
#include "core/RuntimeGraphics.h"
#include "payment/PaymentService.h"
#include "core/Terminal.h"
#include "platform/display/BlendMode.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Quad.h"
#include "platform/files/Settings.h"
#include "platform/scene3d/Object3D.h"
#include "scene/AbstractScene.h"
#include "scene/BootScene.h"
#include "support/TestSupport.h"

using namespace rabbit;

namespace {

struct RuntimeGraphicsTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    // The run's state, fresh for each test and shut down while the loop exists.
    ApplicationContext context;
    testsupport::TempDir storage;
    void SetUp() override {
        platform::Settings::set("STORAGE_DIR", storage.path().string());
        UncaughtErrorReporter::setReportFunction({});
    }
    void TearDown() override {
        UncaughtErrorReporter::restoreReportFunction();
        platform::Settings::reset();
    }
};

std::shared_ptr<platform::Quad> logicalQuad(double x, double w, unsigned color) {
    auto q = std::make_shared<platform::Quad>(w, 1280, color);
    q->setX(x);
    return q;
}

// The program on a 64 × 64 headless screen with its boot scene gone (it would go on to its
// downloads): the whole widest view green behind the 3D scene, its left half red over it.
struct HalvesProgram {
    std::unique_ptr<platform::GpuContext> gpu = platform::GpuContext::createHeadless(64, 64);
    RuntimeGraphics graphics{*gpu};
    Rabbit rabbit{graphics};

    bool start(platform::EventLoop& loop) {
        if (!loop.runUntil([&] { return rabbit.running(); })) return false;
        AbstractScene::shutdown();
        MasterViewport::backgroundRoot->addChild(logicalQuad(-123, 960, 0x00FF00));
        MasterViewport::foregroundRoot->addChild(logicalQuad(-123, 480, 0xFF0000));
        return true;
    }
};

TEST_F(RuntimeGraphicsTest, AFrameShowsTheBackgroundUnderTheForegroundAndTheBarsOverBoth) {
    auto gpu = platform::GpuContext::createHeadless(64, 64);  // a square screen: side bars of 8 pixels
    RuntimeGraphics graphics(*gpu);
    Rabbit rabbit(graphics);
    ASSERT_TRUE(loop.runUntil([&] { return rabbit.running(); }));
    EXPECT_NE(graphics.scene3d(), nullptr);
    ASSERT_NE(graphics.backgroundTree(), nullptr);
    EXPECT_TRUE(graphics.backgroundTree()->isStarted());
    EXPECT_TRUE(graphics.foregroundTree()->isStarted());
    EXPECT_FLOAT_EQ(graphics.camera().top(), 32);
    EXPECT_FLOAT_EQ(graphics.camera().right(), 32);
    EXPECT_FLOAT_EQ(graphics.camera().farPlane(), 2 * 75);
    // The boot scene would go on to its downloads and, with no server here, to its dialog over
    // every layer: only the layers are drawn.
    AbstractScene::shutdown();

    // The whole widest view green behind the 3D scene, its left half red over it.
    MasterViewport::backgroundRoot->addChild(logicalQuad(-123, 960, 0x00FF00));
    MasterViewport::foregroundRoot->addChild(logicalQuad(-123, 480, 0xFF0000));
    auto presents = gpu->presentCount();
    loop.advanceFrames(1);
    EXPECT_EQ(gpu->presentCount(), presents + 1);
    auto picture = gpu->readBackBuffer();
    EXPECT_EQ(picture.getPixel32(2, 32), 0xFF000000u) << "left bar";
    EXPECT_EQ(picture.getPixel32(61, 32), 0xFF000000u) << "right bar";
    EXPECT_EQ(picture.getPixel32(16, 32), 0xFFFF0000u) << "foreground";
    EXPECT_EQ(picture.getPixel32(48, 32), 0xFF00FF00u) << "background";

    // Deactivated, nothing is drawn; activated, drawing resumes once per frame.
    loop.notifyDeactivate();
    EXPECT_FALSE(graphics.backgroundTree()->isStarted());
    loop.notifyActivate();
    EXPECT_TRUE(graphics.foregroundTree()->isStarted());
    presents = gpu->presentCount();
    loop.advanceFrames(2);
    EXPECT_EQ(gpu->presentCount(), presents + 2);
}

TEST_F(RuntimeGraphicsTest, AResizedScreenIsFittedAgainOnTheNextFrameWithItsBarsAndTouchesWhereThePictureIs) {
    HalvesProgram program;
    ASSERT_TRUE(program.start(loop));
    auto& gpu = program.gpu;
    auto& graphics = program.graphics;
    // A button over the right half, in the same layers as the picture.
    auto button = logicalQuad(357, 480, 0x0000FF);
    button->setAlpha(0.01);
    MasterViewport::windowLayer->addChild(button);
    int touched = 0;
    double touchedX = 0;
    button->addEventListener(platform::DisplayEvents::TOUCH, [&](platform::Event& e) {
        auto& t = static_cast<platform::TouchEvent&>(e);
        if (auto touch = t.getTouch(button.get(), platform::TouchPhase::Began)) {
            ++touched;
            touchedX = touch->getLocation(button.get()).x;
        }
    });
    loop.advanceFrames(1);
    const double scale = Terminal::contentScaleFactor;
    const auto view = *AppInfo::currentView;

    struct Case {
        int width, height;
        double scale;                   // the view's new scale
        std::vector<std::pair<int, int>> bars;  // pixels that are letterbox
        std::pair<int, int> red, green;       // pixels of the two halves
        std::pair<int, int> tap;              // a pixel over the button
    };
    const Case cases[] = {
        // Wider: the same scale, bars of 40 pixels at both sides.
        {128, 64, 0.05, {{20, 32}, {107, 32}}, {44, 32}, {84, 32}, {84, 32}},
        // Taller: the view as wide as the screen (64 / 960), bars above and below.
        {64, 256, 64.0 / 960, {{32, 20}, {32, 240}}, {16, 128}, {48, 128}, {48, 128}},
        // Back to the start.
        {64, 64, 0.05, {{2, 32}, {61, 32}}, {16, 32}, {48, 32}, {48, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        gpu->resizeBackBuffer(c.width, c.height);
        loop.advanceFrames(1);
        EXPECT_NEAR(Terminal::contentScaleFactor, c.scale, 1e-9);
        EXPECT_EQ(AppInfo::currentView->width, view.width) << "the scene keeps its logical view";
        EXPECT_EQ(AppInfo::currentView->x, view.x);
        // The camera as at start: half the used height, widened to the screen's ratio.
        const int half = static_cast<int>(Terminal::height / 2);
        EXPECT_EQ(Terminal::height, static_cast<std::uint32_t>(std::floor(1280 * c.scale + 1e-6)));
        EXPECT_FLOAT_EQ(graphics.camera().top(), float(half));
        EXPECT_FLOAT_EQ(graphics.camera().right(), float(std::floor(half * double(c.width) / c.height)));
        auto picture = gpu->readBackBuffer();
        ASSERT_EQ(picture.width(), c.width);
        for (auto [x, y] : c.bars) EXPECT_EQ(picture.getPixel32(x, y), 0xFF000000u) << "bar at " << x << "," << y;
        EXPECT_EQ(picture.getPixel32(c.red.first, c.red.second) & 0xFFF0F0F0u, 0xFFF00000u) << "foreground";
        EXPECT_EQ(picture.getPixel32(c.green.first, c.green.second) & 0xFFF0F0F0u, 0xFF00F000u) << "background";
        // A tap in screen pixels reaches the button under it, at its place in the view.
        const int before = touched;
        loop.notifyTouch({1, platform::RuntimeEvents::TouchPhase::Began, double(c.tap.first), double(c.tap.second)});
        loop.notifyTouch({1, platform::RuntimeEvents::TouchPhase::Ended, double(c.tap.first), double(c.tap.second)});
        loop.advanceFrames(1);
        EXPECT_EQ(touched, before + 1);
        const double expectedX = (c.tap.first - (c.width - 960 * c.scale) / 2) / c.scale - (357 - view.x);
        EXPECT_NEAR(touchedX, expectedX, 1 / c.scale);
    }
    EXPECT_NEAR(Terminal::contentScaleFactor, scale, 1e-12);
}

// While a marker of the foreground tree is set (a play paused under its window), the frame under
// it is drawn once, taken as a picture and shown again: neither the background tree, nor the 3D
// scene, nor the foreground up to the marker is drawn, and the frames look the same. A new size
// takes the picture anew; without the marker, or with one that left the tree, every layer is
// drawn again.
TEST_F(RuntimeGraphicsTest, UnderAStillMarkerThePictureIsDrawnOnceAndShownAgain) {
    HalvesProgram program;
    ASSERT_TRUE(program.start(loop));
    auto& gpu = program.gpu;
    auto& graphics = program.graphics;
    // The play: the two halves and a blue strip over them in another blend mode (another call).
    auto blue = MasterViewport::foregroundRoot->addChild(logicalQuad(357, 100, 0x0000FF));
    blue->setBlendMode(platform::BlendMode::ADD);
    // A yellow band at the top only, so that a picture upside down would show.
    auto band = MasterViewport::backgroundRoot->addChild(std::make_shared<platform::Quad>(960, 300, 0xFFFF00));
    band->setX(-123);
    // Over it: a half-dark dimmer, the marker, and a window after it.
    auto dimmer = logicalQuad(-123, 960, 0x000000);
    dimmer->setAlpha(0.5);
    MasterViewport::foregroundRoot->addChild(dimmer);
    auto window = MasterViewport::foregroundRoot->addChild(logicalQuad(100, 200, 0xFFFFFF));
    loop.advanceFrames(1);
    const int drawnWhole = graphics.drawCounts().total();
    EXPECT_GE(graphics.drawCounts().background, 1);
    const platform::BitmapData whole = gpu->readBackBuffer();
    ASSERT_NE(whole.getPixel32(48, 4), whole.getPixel32(48, 60)) << "the top differs from the bottom";

    MasterViewport::stillUnder = dimmer;
    loop.advanceFrames(1);
    EXPECT_FALSE(graphics.showedStillPicture()) << "the first frame draws everything and takes the picture";
    EXPECT_TRUE(gpu->readBackBuffer().pixels() == whole.pixels());
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        loop.advanceFrames(1);
        EXPECT_TRUE(graphics.showedStillPicture());
        EXPECT_EQ(graphics.drawCounts().background, 0);
        EXPECT_EQ(graphics.drawCounts().scene3d, 0);
        // The picture, the dimmer and the window (and the layers' own bars over them).
        EXPECT_LT(graphics.drawCounts().total(), drawnWhole);
        EXPECT_TRUE(gpu->readBackBuffer().pixels() == whole.pixels()) << "the picture is the frame as it was drawn";
    }
    // What follows the marker is still drawn every frame.
    window->setColor(0x00FFFF);
    loop.advanceFrames(1);
    EXPECT_TRUE(graphics.showedStillPicture());
    EXPECT_FALSE(gpu->readBackBuffer().pixels() == whole.pixels());
    window->setColor(0xFFFFFF);

    // A new size: the picture is taken anew, then shown.
    gpu->resizeBackBuffer(128, 64);
    loop.advanceFrames(1);
    EXPECT_FALSE(graphics.showedStillPicture());
    const platform::BitmapData wide = gpu->readBackBuffer();
    loop.advanceFrames(1);
    EXPECT_TRUE(graphics.showedStillPicture());
    EXPECT_TRUE(gpu->readBackBuffer().pixels() == wide.pixels());

    // Cleared, or gone from the tree: every layer is drawn again.
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "marker removed" : "marker cleared");
        if (removed) {
            MasterViewport::stillUnder = dimmer;
            loop.advanceFrames(2);
            dimmer->removeFromParent();
        } else {
            MasterViewport::stillUnder = std::weak_ptr<platform::DisplayObject>();
        }
        loop.advanceFrames(1);
        EXPECT_FALSE(graphics.showedStillPicture());
        EXPECT_GE(graphics.drawCounts().background, 1);
    }
}

// Once the drawing over a still picture (or that of a screen without 3D content) came the same
// few frames running, the frames that follow are neither drawn nor presented (the screen shows
// them already) until something in it changes or the window is damaged; what they leave in the
// back buffer is the frame as it was drawn.
TEST_F(RuntimeGraphicsTest, UnderAStillMarkerASettledFrameIsNeitherDrawnNorPresented) {
    HalvesProgram program;
    ASSERT_TRUE(program.start(loop));
    auto& gpu = program.gpu;
    auto& graphics = program.graphics;
    auto dimmer = logicalQuad(-123, 960, 0x000000);
    dimmer->setAlpha(0.5);
    MasterViewport::foregroundRoot->addChild(dimmer);
    auto window = MasterViewport::foregroundRoot->addChild(logicalQuad(100, 200, 0xFFFFFF));
    MasterViewport::stillUnder = dimmer;
    loop.advanceFrames(1);
    EXPECT_EQ(MasterViewport::stillShown.value(), dimmer.get()) << "the picture is held from its first frame";
    const platform::BitmapData still = gpu->readBackBuffer();

    // Frames that are drawn, and then frames that are not, until `frames` have run.
    auto drawnOf = [&](int frames) {
        int drawn = 0;
        for (int i = 0; i < frames; ++i) {
            const auto presents = gpu->presentCount();
            loop.advanceFrames(1);
            EXPECT_EQ(gpu->presentCount() - presents, graphics.skippedFrame() ? 0u : 1u);
            if (!graphics.skippedFrame()) {
                EXPECT_EQ(drawn, i) << "once skipping, every frame is skipped";
                ++drawn;
            }
        }
        return drawn;
    };
    EXPECT_EQ(drawnOf(10), RuntimeGraphics::DRAWN_ALIKE);
    EXPECT_EQ(graphics.drawCounts().total(), 0);
    EXPECT_TRUE(gpu->readBackBuffer().pixels() == still.pixels()) << "the back buffer keeps the frame";

    // A change over the picture is drawn at once, and settles again.
    window->setColor(0x00FFFF);
    loop.advanceFrames(1);
    EXPECT_FALSE(graphics.skippedFrame());
    const platform::BitmapData changed = gpu->readBackBuffer();
    EXPECT_FALSE(changed.pixels() == still.pixels());
    EXPECT_EQ(drawnOf(10), RuntimeGraphics::DRAWN_ALIKE - 1);
    EXPECT_TRUE(gpu->readBackBuffer().pixels() == changed.pixels());

    // Damage to the window's picture: drawn again.
    gpu->noteExposed();
    EXPECT_EQ(drawnOf(10), RuntimeGraphics::DRAWN_ALIKE);

    // Something moving over the picture every frame: every frame is drawn.
    int moved = 0;
    const auto mover = loop.addFrameListener(platform::FramePhase::Scene, [&] { window->setX(100 + (++moved % 2)); });
    EXPECT_EQ(drawnOf(8), 8);
    loop.removeFrameListener(mover);

    // Without the marker no picture is held; a screen of the two trees alone settles the same
    // way, every layer drawn until then.
    MasterViewport::stillUnder = std::weak_ptr<platform::DisplayObject>();
    loop.advanceFrames(1);
    EXPECT_GE(graphics.drawCounts().background, 1);
    EXPECT_EQ(MasterViewport::stillShown.value(), nullptr);
    EXPECT_EQ(drawnOf(10), RuntimeGraphics::DRAWN_ALIKE - 1);
    EXPECT_TRUE(gpu->readBackBuffer().pixels() == changed.pixels()) << "the dimmer and the window as drawn";
    // A change in the background tree is drawn.
    MasterViewport::backgroundRoot->addChild(logicalQuad(357, 10, 0x0000FF));
    EXPECT_EQ(drawnOf(10), RuntimeGraphics::DRAWN_ALIKE);
    // Anything in the 3D scene is not summed up: every frame is drawn.
    graphics.scene3d()->addChild(std::make_shared<platform::Object3D>("still"));
    EXPECT_EQ(drawnOf(6), 6);
}

}  // namespace
