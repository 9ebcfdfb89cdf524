// The interface kit's loading curtain and self-playing effects.
#include <gtest/gtest.h>

#include <memory>

#include "core/AppInfo.h"
#include "display/CurtainWithRunningUsagi.h"
#include "display/Pattern.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "utils/MathEx.h"

namespace rabbit {
namespace {

class InterfaceKitTest : public ::testing::Test {
protected:
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    // Built on the loop, so it has to be declared after it.
    platform::FrameTweenClock clock{loop};
    std::unique_ptr<platform::GpuContext> gpu = platform::GpuContext::createHeadless(64, 64);
};

TEST_F(InterfaceKitTest, TheLoadingCurtainShowsItsLabelInTheCornerAndFreesItself) {
    AppInfo::currentView = AppInfo::View{0, 0, 714, 1280};
    auto parent = std::make_shared<platform::Sprite>();
    auto curtain = std::make_shared<CurtainWithRunningUsagi>();
    parent->addChild(curtain);
    EXPECT_EQ(curtain->numChildren(), 1);
    curtain->show();
    ASSERT_NE(curtain->loadingImage(), nullptr);
    EXPECT_EQ(curtain->controller(), nullptr) << "no system group here: no rabbit";
    // The label sits flush with the right edge of the 714 wide view and 40 above the bottom,
    // whatever size its picture has.
    EXPECT_DOUBLE_EQ(curtain->loadingImage()->x(), 714 - curtain->loadingImage()->width());
    EXPECT_DOUBLE_EQ(curtain->loadingImage()->y(), 1280 - curtain->loadingImage()->height() - 40);
    // Disposing takes the curtain out of its parent. The local pointer still owns it, so its state
    // can be read afterwards.
    curtain->dispose();
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_TRUE(curtain->isDisposed());
}

TEST_F(InterfaceKitTest, TheLoadingCurtainDrawsItsLabelFromTheSystemGroup) {
    AppInfo::currentView = AppInfo::View{0, 0, 714, 1280};
    testsupport::Snapshot snapshot;
    // Has to exist before show(), which draws from it; without a group the curtain has no rabbit,
    // as the test above checks.
    testsupport::SampleSystemGroup group;
    auto parent = std::make_shared<platform::Sprite>();
    auto curtain = std::make_shared<CurtainWithRunningUsagi>();
    parent->addChild(curtain);
    curtain->show();
    auto picture = snapshot.take(*parent, "loading-curtain.png");
    // Pictures that cannot be found show up as placeholder pixels, so a count of 0 means that
    // every picture was there.
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << "a picture of the curtain is missing";
    curtain->dispose();
}

TEST_F(InterfaceKitTest, AboutOneLoadingCurtainInTwentyShowsASpecialRabbit) {
    struct Case {
        double first, second;
        const char* model;
        const char* action;
    };
    // The first number decides whether the rabbit is special: below 0.05 it is, and 0.05 itself is
    // not. The second then picks which one: 0.1 gives USAGI_0012, 0.5 gives USAGI_0011 and 0.99
    // gives USAGI_0041. For an ordinary rabbit the second number has no effect, as 0 and 0.99
    // show.
    for (Case c : {Case{0.5, 0, "USAGI_0001", "run_quadruped_l"}, Case{0.049, 0.1, "USAGI_0012", "wait_l"},
                   Case{0.01, 0.5, "USAGI_0011", "run_quadruped_l"}, Case{0.0, 0.99, "USAGI_0041", "run_quadruped_l"},
                   Case{0.05, 0.99, "USAGI_0001", "run_quadruped_l"}}) {
        int n = 0;
        // The counter starts at 0 for each case, so the first draw returns c.first and later draws
        // return c.second.
        MathEx::setRandomSource([&n, c] { return n++ == 0 ? c.first : c.second; });
        const Pattern& p = Pattern::getPattern();
        EXPECT_EQ(p.modelName, c.model) << c.first;
        EXPECT_EQ(p.actionName, c.action) << c.first;
    }
}

}  // namespace
}  // namespace rabbit
