// The status bar on a live scene against the loopback game server: its places, its slide-in,
// the gauges following the player data, and its two shortcuts with the events they send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppInfo.h"
#include "data/UserData.h"
#include "platform/display/TextField.h"
#include "ui/window/CommonSceneEvent.h"
#include "support/kit/ShopScene.h"
#include "ui/RubyGauge.h"
#include "ui/StaminaGauge.h"
#include "ui/UserPanel.h"
#include "ui/controll/SpriteButton.h"
#include "payment/display/ShopRubyListCellController.h"
#include "payment/display/ShopRubyListController.h"
#include "ui/window/ShopRubyWindow.h"

using namespace rabbit;
using testsupport::ShopScene;

namespace {

// Collects the scene's four events and the panel's own one in a single list, so that a test can
// compare their order across both senders. The player data is loaded before a panel exists.
struct UserPanelTest : ::testing::Test {
    ShopScene shop;
    std::vector<std::string> events;
    std::shared_ptr<UserPanel> panel;
    // The view is static and outlives the test, so it is kept here and put back by the destructor.
    const std::optional<AppInfo::View> oldView = AppInfo::currentView;

    UserPanelTest() {
        for (const char* e : {CommonSceneEvent::STAMINA_HEAL_OPENED, CommonSceneEvent::STAMINA_HEAL_CLOSED,
                              CommonSceneEvent::RUBY_SHOP_OPENED, CommonSceneEvent::RUBY_SHOP_CLOSED})
            shop.scene->addEventListener(e, [this, e](platform::Event&) { events.push_back(e); });
        auto p = shop.user->player_load();
        EXPECT_TRUE(shop.until([&] { return !p.isPending(); }));
    }
    ~UserPanelTest() override {
        // Tests that dispose of their panel also reset the pointer; this serves those that leave
        // one standing.
        if (panel) panel->dispose();
        AppInfo::currentView = oldView;
    }
    // Replaces the pointer without disposing of the panel before it, so a test that makes several
    // must dispose of each one first.
    UserPanel& make() {
        panel = std::make_shared<UserPanel>(shop.user, *shop.scene, shop.economy());
        shop.scene->windowLayer()->addChild(panel);
        panel->addEventListener(UserPanel::CLOSED_AFTER_PAYMENT, [this](platform::Event&) { events.push_back("CLOSED_AFTER_PAYMENT"); });
        return *panel;
    }
};

TEST_F(UserPanelTest, TheGaugesMoveAThirdOfTheWayFromTheDesignViewsEdgesTowardsTheDevicesEdges) {
    struct Case {
        AppInfo::View view;
        double staminaX, rubyX;
    };
    // The second device view begins 123 left of the design view and ends at -123 + 960 = 837,
    // which is 123 beyond 714. A third of 123 is 41, hence 10 - 41 = -31 and 474 + 41 = 515.
    const Case cases[] = {{{0, 0, 714, 1280}, 10, 474}, {{-123, 0, 960, 1280}, -31, 515}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.width);
        AppInfo::currentView = c.view;
        auto& p = make();
        EXPECT_DOUBLE_EQ(p.stamina()->x(), c.staminaX);
        EXPECT_DOUBLE_EQ(p.stamina()->y(), 18);
        EXPECT_DOUBLE_EQ(p.ruby()->x(), c.rubyX);
        EXPECT_DOUBLE_EQ(p.ruby()->y(), 30);
        panel->dispose();
        panel.reset();
    }
}

TEST_F(UserPanelTest, ShowSlidesInFromAboveAndAShowDuringTheSlideStartsAgain) {
    auto& p = make();
    p.show();
    EXPECT_DOUBLE_EQ(p.y(), -100);
    EXPECT_TRUE(p.visible());
    // Being half way from -100 to 0 after 0.06 s means a slide of about 0.12 s; the 0.13 s waited
    // after the second show is enough for a whole new one.
    shop.seconds(0.06);
    EXPECT_NEAR(p.y(), -50, 10) << "linear";
    p.show();
    EXPECT_DOUBLE_EQ(p.y(), -100) << "from the top again";
    shop.seconds(0.13);
    EXPECT_DOUBLE_EQ(p.y(), 0);
}

TEST_F(UserPanelTest, TheGaugesFollowEveryChangeOfThePlayerData) {
    auto& p = make();
    // The ruby gauge shows the sum of both amounts, 30 + 12 = 42.
    shop.user->syncRemoteProperties({{"current_stamina", 2}, {"vmoney", 30}, {"fvmoney", 12}});
    EXPECT_EQ(p.stamina()->value(), 2);
    EXPECT_EQ(p.ruby()->text()->text(), "42");
    panel->dispose();
    panel.reset();
    // There is nothing left to compare: a listener still registered would reach for gauges that
    // are gone, so getting past this call is the check.
    shop.user->syncRemoteProperties({{"current_stamina", 4}, {"vmoney", 1}});  // no panel listens now
}

TEST_F(UserPanelTest, ClosingTheRubyShopWithoutBuyingSendsOpenedAndClosedOnly) {
    auto& p = make();
    p.ruby()->addTokenButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    // The event is sent within the trigger itself, before the shop window exists, which is why the
    // window has to be waited for below.
    EXPECT_EQ(events, std::vector<std::string>{CommonSceneEvent::RUBY_SHOP_OPENED});
    ASSERT_TRUE(shop.until([&] { return std::dynamic_pointer_cast<ShopRubyWindow>(shop.economy().shopRubyWindow()) != nullptr; }))
        << "the shop opened";
    EXPECT_EQ(events.size(), 1u) << "still open";
    shop.seconds(0.5);  // the back button's pop-in
    EXPECT_FALSE(shop.frame->loop.notifyBackKey()) << "the back key closes the shop";
    ASSERT_TRUE(shop.until([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{CommonSceneEvent::RUBY_SHOP_OPENED, CommonSceneEvent::RUBY_SHOP_CLOSED}));
    EXPECT_FALSE(p.hasPaymentFinished());
}

TEST_F(UserPanelTest, AFailedMenuRequestShowsItsMessageAndSendsClosedOnly) {
    auto& p = make();
    // Spoils the next request only, so it must be set just before the button that asks for the
    // menu.
    shop.server.breakNext(testsupport::GameServer::Fault::Close);
    p.ruby()->addTokenButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_TRUE(shop.tap("buttonOK")) << "the failure's message";
    ASSERT_TRUE(shop.until([&] { return events.size() == 2; }));
    // Opened went out before the request failed, so closed has to follow even though no window
    // came; a listener can rely on the pair.
    EXPECT_EQ(events, (std::vector<std::string>{CommonSceneEvent::RUBY_SHOP_OPENED, CommonSceneEvent::RUBY_SHOP_CLOSED}));
    EXPECT_EQ(shop.economy().shopRubyWindow(), nullptr) << "no shop";
}

TEST_F(UserPanelTest, TheStaminaPlusButtonRunsTheRefillBetweenItsTwoEvents) {
    // Lowers the stamina on the server and loads it again before the panel is made, so that the
    // panel starts with its heal button visible.
    shop.player.update([](testsupport::PlayerServer::Player& pl) { pl.stamina = 1; });
    auto load = shop.user->player_load();
    ASSERT_TRUE(shop.until([&] { return !load.isPending(); }));
    auto& p = make();
    ASSERT_TRUE(p.stamina()->healStaminaButton()->visible());
    p.stamina()->healStaminaButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    EXPECT_EQ(events, std::vector<std::string>{CommonSceneEvent::STAMINA_HEAL_OPENED});
    EXPECT_TRUE(shop.scene->isLocked()) << "a user action";
    ASSERT_TRUE(shop.until([&] { return !shop.windows().empty(); })) << "the refill offer";
    shop.seconds(0.7);
    EXPECT_EQ(events.size(), 1u) << "still offered";
    EXPECT_FALSE(shop.frame->loop.notifyBackKey()) << "the back key declines it";
    ASSERT_TRUE(shop.until([&] { return events.size() == 2; }));
    EXPECT_EQ(events.back(), CommonSceneEvent::STAMINA_HEAL_CLOSED);
}


// Buys the first pack in the list twice, once credited and once refused. Both runs count as a
// finished payment and send the same three events; only the flag carried by CLOSED_AFTER_PAYMENT
// tells them apart.
TEST_F(UserPanelTest, AShopClosedAfterAPaymentFinishSaysWhetherThePaymentWentThrough) {
    struct Case {
        const char* name;
        const char* signature;
        bool credited;
    };
    for (const Case& c : {Case{"credited", "c2lnbmF0dXJl", true}, Case{"refused", "", false}}) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and would otherwise still hold the previous case's three
        // events.
        events.clear();
        std::vector<bool> closedAfterPayment;
        shop.player.update([](testsupport::PlayerServer::Player& pl) { pl.birthday = "1980-01-01"; });
        auto& p = make();
        // A second listener beside the one from make: that one records the order, this one the
        // flag.
        p.addEventListener(UserPanel::CLOSED_AFTER_PAYMENT, [&](platform::Event& e) { closedAfterPayment.push_back(*e.dataAs<bool>()); });
        p.ruby()->addTokenButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
        std::shared_ptr<ShopRubyWindow> window;
        // The conditions are tested from left to right, so the menu is touched only once the
        // window exists and has come to rest, and a cell is read below only when there is one.
        ASSERT_TRUE(shop.until([&] {
            window = std::dynamic_pointer_cast<ShopRubyWindow>(shop.economy().shopRubyWindow());
            return window && !window->currentTween().isActive() && window->menu() && !window->menu()->getCells().empty();
        }));
        shop.seconds(0.5);
        // Taken before the tap, so that the waits count from here: the purchase is call asked + 1,
        // the consume asked + 2.
        const std::size_t asked = shop.store->calls.size();
        auto& row = dynamic_cast<ShopRubyListCellController&>(*window->menu()->getCells().at(0));
        const std::string pack = row.product().key;
        shop.tapOn(*row.buyButton());
        ASSERT_TRUE(shop.storeAsked(asked + 1));
        shop.store->answerPurchase(R"({"orderId":"GPA.1","productId":")" + pack + R"("})", c.signature);
        // Only a credited purchase goes on to a consume; waiting for that call in the refused case
        // would fail the test.
        if (c.credited) {
            ASSERT_TRUE(shop.storeAsked(asked + 2));
            shop.store->answerConsume();
        }
        ASSERT_TRUE(shop.tap("buttonOK")) << "the chain's last message";
        ASSERT_TRUE(shop.until([&] { return !shop.economy().purchaseChain().isRunning(); }));
        // True for the refused purchase too: it says that a payment came to its end, not that it
        // succeeded.
        EXPECT_TRUE(p.hasPaymentFinished());
        EXPECT_TRUE(closedAfterPayment.empty()) << "not before the shop closes";
        EXPECT_FALSE(shop.frame->loop.notifyBackKey());
        ASSERT_TRUE(shop.until([&] { return events.size() == 3; }));
        EXPECT_EQ(closedAfterPayment, std::vector<bool>{c.credited});
        EXPECT_EQ(events, (std::vector<std::string>{CommonSceneEvent::RUBY_SHOP_OPENED, "CLOSED_AFTER_PAYMENT",
                                                     CommonSceneEvent::RUBY_SHOP_CLOSED}));
        // The next case makes a new panel, and this one must not go on listening beside it.
        panel->dispose();
        panel.reset();
    }
}

}  // namespace
