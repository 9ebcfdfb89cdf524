// The stamina refill offer built from the sample design and drawn: its texts, its price, the
// exchange label of its button, and the one result it reports.
#include <gtest/gtest.h>

#include <any>

#include "data/UserData.h"
#include "locales/Locales.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/TextField.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"
#include "ui/window/HealStaminaWindow.h"
#include "ui/window/WindowEvent.h"

using namespace rabbit;

namespace {

TEST(HealStaminaWindowTest, OffersTheRefillAtThePlayersPriceAndReportsYesFromItsExchangeButton) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock tweens{loop};
    testsupport::Snapshot snapshot;  // before the pictures, which go to its GPU context
    auto ids = testsupport::SampleSystemGroup::kitAssets();
    ids.push_back("SHEET_STAMINA_SHOP");
    testsupport::SampleSystemGroup group(ids);
    UserData user;
    user.setEtc({{"stamina_shop", {{"recovery_time", 300}, {"price", 12}}}});

    auto holder = std::make_shared<platform::Sprite>();
    auto window = std::make_shared<HealStaminaWindow>(user);
    holder->addChild(window);
    window->show();
    loop.advance(1000);
    auto picture = snapshot.take(*window, "heal-stamina-window.png");
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << "a picture of the window is missing";

    const auto& layout = window->getLayout();
    EXPECT_EQ(layout->textField("textNumRuby")->text(), "× 12");
    EXPECT_EQ(layout->textField("textTitle")->text(), Locales::text("heal_stamina_title"));
    EXPECT_EQ(layout->textField("textDescription")->text(), Locales::text("heal_stamina_text"));
    auto face = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(window->exchangeButton->contents());
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->getChildByName("labelExchange")->visible());
    EXPECT_FALSE(face->getChildByName("labelFull")->visible());
    // The title stands over the middle of its bar.
    auto title = layout->textField("textTitle")->getBounds(layout.get());
    auto bar = layout->part("titleBackground")->getBounds(layout.get());
    EXPECT_NEAR(title.x + title.width / 2, bar.x + bar.width / 2, 1);
    // The window stands in the middle of the frame, over the backdrop.
    EXPECT_NE(snapshot.at(picture, 357, 640), 0x507090u);

    std::any reported;
    window->addEventListener(WindowEvent::TOUCH, [&](platform::Event& e) { reported = e.data(); });
    window->exchangeButton->dispatchEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_NE(std::any_cast<std::string>(&reported), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(reported), ButtonType::YES);
}

}  // namespace
