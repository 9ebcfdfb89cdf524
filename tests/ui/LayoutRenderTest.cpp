// Every layout of the interface kit built from the sample design document and drawn: each must
// show its pictures (no missing-picture placeholder) and its nine-slice frames stretched whole.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/EventLoop.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "ui/design/UIDesigner.h"

using namespace rabbit;

namespace {

std::string fileName(std::string component) {
    for (auto& c : component)
        if (c == '/') c = '-';
    return "layout-" + component + ".png";
}

TEST(LayoutRenderTest, EveryKitLayoutDrawsWithItsOwnPictures) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::Snapshot snapshot;  // before the pictures, which go to its GPU context
    testsupport::SampleSystemGroup group;
    auto design = SystemAssets::assets->getXML(SystemAssets::DESIGN_UI);
    ASSERT_NE(design, nullptr);
    for (const char* name : {ComponentID::DG_CONFIRM_S, ComponentID::DG_CONFIRM_L, ComponentID::DG_DECIDE_N_S,
                             ComponentID::DG_DECIDE_N_L, ComponentID::DG_DECIDE_Y_S, ComponentID::DG_DECIDE_Y_L,
                             ComponentID::DG_DECIDE_M_S, ComponentID::DG_DECIDE_M_L, ComponentID::DG_TERMINATE_S,
                             ComponentID::DG_TERMINATE_L, ComponentID::STORE_WINDOW_APPLE, ComponentID::STORE_WINDOW_GOOGLE,
                             ComponentID::WEB_VIEW_DIALOG, ComponentID::BTN_OK, ComponentID::BTN_HAI, ComponentID::BTN_IIE,
                             ComponentID::BTN_STORE_APPLE, ComponentID::BTN_STORE_GOOGLE}) {
        SCOPED_TRACE(name);
        auto layout = UIDesigner::getComponent(name, *design, *SystemAssets::assets, std::string("RocknRollStd"));
        ASSERT_GT(layout->numChildren(), 0) << "the sample design lacks it";
        layout->setPosition(357 - layout->width() / 2, 640 - layout->height() / 2);
        auto holder = std::make_shared<platform::Sprite>();
        holder->addChild(layout);
        auto picture = snapshot.take(*layout, fileName(name));
        EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << "a picture of the layout is missing";
        // The middle of the layout is covered by it, not by the backdrop.
        EXPECT_NE(snapshot.at(picture, 357, 640 - layout->height() / 4), 0x507090u);
    }
}

}  // namespace
