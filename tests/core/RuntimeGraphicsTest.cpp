#include <gtest/gtest.h>

#include "Rabbit.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "core/InvokeObserver.h"
#include "core/MasterViewport.h"
#include "core/RuntimeGraphics.h"
#include "payment/PaymentService.h"
#include "platform/display/Quad.h"
#include "platform/files/Settings.h"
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

}  // namespace
