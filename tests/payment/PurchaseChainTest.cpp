// The ruby purchase chain against the loopback game server (the local server's rules) and a
// scripted store: every way a purchase can go, the order of finish and consume, and the settling
// of a paid purchase at the next start.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/SystemAssets.h"
#include "core/ApplicationInitializer.h"
#include "core/MasterViewport.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "payment/HandshakePurchaseSteps.h"
#include "payment/PaymentService.h"
#include "payment/Product.h"
#include "payment/ProductStatus.h"
#include "payment/PurchaseChain.h"
#include "scene/VersionUpAlertWindow.h"
#include "support/gameserver/HandshakeServer.h"
#include "support/kit/ShopScene.h"
#include "ui/window/Dimmer.h"
#include "payment/display/ShopRubyListCellController.h"
#include "payment/display/ShopRubyListController.h"
#include "platform/display/TextInputField.h"
#include "ui/controll/SpriteButton.h"
#include "ui/window/BirthdayCheckWindow.h"
#include "ui/window/ButtonType.h"
#include "ui/window/PopupWindow.h"
#include "ui/window/ShopRubyWindow.h"

using namespace rabbit;
using Json = nlohmann::json;
using Fault = testsupport::GameServer::Fault;
using testsupport::ShopScene;

namespace {

constexpr const char* PACK = "ruby_100";
constexpr int PACK_RUBIES = 100;
// Data and signature hold characters such as &, = and + that a form body gives a meaning of its
// own, so a value sent without escaping would not arrive as the store gave it.
constexpr const char* DATA = R"({"orderId":"GPA.1234","productId":"ruby_100","purchaseToken":"tok&en=1"})";
constexpr const char* SIGNATURE = "c2lnbmF0dXJl+/=";

// These build the entries that shop->said() lists: "says" for a dialog closed with OK, "asks" for
// one answered with YES or NO.
std::string says(const std::string& text) { return "says: " + text; }
std::string asks(const std::string& text) { return "asks: " + text; }

// Holds one shop at a time and the chain last started in it; open() has to come before the other
// helpers. An ASSERT inside a helper returns from that helper only, so the test itself runs on
// after such a failure.
struct PurchaseChainTest : ::testing::Test {
    std::unique_ptr<ShopScene> shop;
    platform::Promise<bool> chain;

    void open(bool storeRuns = true) { shop = std::make_unique<ShopScene>(storeRuns); }
    // The defaults lead straight to the purchase. The status AGE_AUTH brings the birthday question
    // first, and age group 1 the question for a parent's consent.
    void buy(const std::string& key = PACK, const std::string& status = ProductStatus::CAN_BUY, int ageGroup = 3) {
        Product pack(key, "ルビー100個", 1, "SHOP", "RUBY_2", "¥600", status);
        chain = shop->economy().purchaseChain().run(shop->user, pack, ageGroup);
    }
    bool settled() { return shop->until([&] { return !chain.isPending(); }); }
    // Reads the server's wallet, not the client's copy, which follows only after the player is
    // reloaded.
    int vmoney() const { return shop->serverPlayer().vmoney; }
    // The store takes the payment.
    void storeCharges(const char* signature = SIGNATURE) {
        // The store is asked only after the server has accepted the start of the purchase, so the
        // request has to be waited for.
        ASSERT_TRUE(shop->storeAsked(1));
        ASSERT_EQ(shop->store->calls.back(), std::string("purchase:") + PACK);
        shop->store->answerPurchase(DATA, signature);
    }
    // The store is asked to consume the n-th request; the server has credited the purchase by then.
    void storeConsumes(std::size_t n = 2, bool succeeds = true) {
        // The count takes in earlier requests too: the purchase is the first, its consume the
        // second, and a consume repeated after a failure the third.
        ASSERT_TRUE(shop->storeAsked(n));
        EXPECT_EQ(shop->store->calls.back(), std::string("consume:") + PACK);
        // A consumed purchase is no longer listed by the store as owned, so one consumed before
        // its credit could not be settled later. Exactly one record also shows that a repeated
        // finish did not add a second.
        ASSERT_EQ(shop->serverPlayer().purchases.size(), 1u) << "consumed only after the server took it";
        if (succeeds)
            shop->store->answerConsume();
        else
            shop->store->failConsume("the store is busy", 6);
    }
    void ok() { ASSERT_TRUE(shop->tap("buttonOK")); }
};

// One way a purchase can go. prepare runs on the open shop before the wallet is read, and play
// then stands in for the store and the player. said is a function so that the texts are looked up
// after the shop is open, not while the table is built. credited is the change in the server's
// wallet and completed the chain's own result; they differ when the purchase was credited earlier.
struct Phase {
    const char* name;
    bool storeRuns;
    std::string product;
    std::function<void(PurchaseChainTest&)> prepare;
    std::function<void(PurchaseChainTest&)> play;
    std::function<std::vector<std::string>()> said;
    std::vector<std::string> storeCalls;
    int credited;
    bool completed;
};

TEST_F(PurchaseChainTest, EveryWayAPurchaseGoes) {
    const std::string bought = std::string("purchase:") + PACK, consumed = std::string("consume:") + PACK;
    const Phase phases[] = {
        {"a purchase", true, PACK, nullptr,
         [](PurchaseChainTest& t) {
             t.storeCharges();
             t.storeConsumes();
             t.ok();
         },
         [] { return std::vector<std::string>{says(Locales::text("payment_chain_end"))}; }, {bought, consumed}, PACK_RUBIES, true},
        {"cancelled at the store", true, PACK, nullptr,
         [](PurchaseChainTest& t) {
             // The store's number 1 is shown as a cancellation with its own text, without the
             // store's wording.
             ASSERT_TRUE(t.shop->storeAsked(1));
             t.shop->store->failPurchase("user cancelled", 1);
             t.ok();
         },
         [] { return std::vector<std::string>{says(Locales::text("payment_cancelled"))}; }, {bought}, 0, false},
        {"no store on this machine", false, PACK, nullptr, [](PurchaseChainTest& t) { t.ok(); },
         [] { return std::vector<std::string>{says(Locales::text("payment_iab_not_run"))}; }, {}, 0, false},
        {"the server refuses the start", true, "ruby_1", nullptr, [](PurchaseChainTest& t) { t.ok(); },
         [] { return std::vector<std::string>{says("この商品はありません")}; }, {}, 0, false},
        {"the server refuses the finish for good", true, PACK, nullptr,
         [](PurchaseChainTest& t) {
             // An empty signature makes the server refuse with 752. The chain does not send the
             // finish again, and since nothing was credited it does not consume either.
             t.storeCharges("");
             t.ok();
         },
         [] { return std::vector<std::string>{says(Locales::text("payment_network_error", "購入情報が正しくありません", 752))}; },
         {bought}, 0, false},
        {"credited before (751)", true, PACK,
         [](PurchaseChainTest& t) {
             // The server already holds this payment, so the finish is answered with 751. That
             // counts as credited: the chain goes on to the consume and completes, while the
             // wallet stays as it was.
             t.shop->player.update([](testsupport::PlayerServer::Player& p) { p.purchases.push_back({DATA, PACK, PACK_RUBIES, 0}); });
         },
         [](PurchaseChainTest& t) {
             t.storeCharges();
             t.storeConsumes();
             t.ok();
         },
         [] { return std::vector<std::string>{says(Locales::text("payment_chain_end"))}; }, {bought, consumed}, 0, true},
        {"the finish's answer is lost after the credit", true, PACK, nullptr,
         [](PurchaseChainTest& t) {
             // The fault is set between two requests: earlier it would hit the start, and after
             // the store's answer it could miss the finish. The server still credits the purchase
             // and only its answer is spoiled, so the repeated finish meets 751 and the wallet
             // grows by 100, not 200.
             ASSERT_TRUE(t.shop->storeAsked(1));
             t.shop->server.breakNext(Fault::BadJson);
             t.shop->store->answerPurchase(DATA, SIGNATURE);
             t.ok();  // the failure, then the same finish again: 751
             t.storeConsumes();
             t.ok();
         },
         [] {
             return std::vector<std::string>{says(Locales::text("connect_failure", 4103)), says(Locales::text("payment_chain_end"))};
         },
         {bought, consumed}, PACK_RUBIES, true},
        {"the consume fails once", true, PACK, nullptr,
         [](PurchaseChainTest& t) {
             t.storeCharges();
             // After a failed consume only the consume is repeated. The store sees three requests
             // in all: the purchase and two consumes.
             t.storeConsumes(2, false);
             t.ok();
             t.storeConsumes(3);
             t.ok();
         },
         [] {
             return std::vector<std::string>{says(Locales::text("connect_failure", 4102)), says(Locales::text("payment_chain_end"))};
         },
         {bought, consumed, consumed}, PACK_RUBIES, true},
        {"the store never answers the consume", true, PACK, nullptr,
         [](PurchaseChainTest& t) {
             t.storeCharges();
             ASSERT_TRUE(t.shop->storeAsked(2));
             // Moves on one second past the limit for a silent store. The chain treats that like a
             // failed consume, with the same dialog and a new try after OK.
             t.shop->seconds(PaymentService::CONSUME_TIMEOUT_MS / 1000 + 1);
             t.ok();
             t.storeConsumes(3);
             t.ok();
         },
         [] {
             return std::vector<std::string>{says(Locales::text("connect_failure", 4102)), says(Locales::text("payment_chain_end"))};
         },
         {bought, consumed, consumed}, PACK_RUBIES, true},
    };
    for (const auto& p : phases) {
        SCOPED_TRACE(p.name);
        open(p.storeRuns);
        if (p.prepare) p.prepare(*this);
        // Read after prepare, so only what the chain itself does counts as credited.
        const int before = vmoney();
        buy(p.product);
        p.play(*this);
        ASSERT_TRUE(settled());
        // A cancelled or refused purchase fulfils the chain with false; a rejection would be a
        // failure of the chain itself.
        ASSERT_TRUE(chain.isFulfilled());
        EXPECT_EQ(chain.value(), p.completed);
        EXPECT_EQ(shop->said(), p.said());
        EXPECT_EQ(shop->store->calls, p.storeCalls);
        EXPECT_EQ(vmoney() - before, p.credited);
        // Rows without a credit may have no purchase record at all, and at(0) would then throw.
        if (p.credited) {
            EXPECT_EQ(shop->user->token(), vmoney()) << "the player reload brought the new wallet";
            EXPECT_EQ(shop->serverPlayer().purchases.at(0).paymentKey, DATA) << "the store's data, unchanged";
        }
        // The sound belongs to the completed purchase: it is played once even after repeated
        // steps, and not at all when the chain ends early.
        EXPECT_EQ(std::count(shop->sounds.begin(), shop->sounds.end(), SystemAssets::SE_SYS_BUY), p.completed ? 1 : 0);
        // open() builds the new shop before it drops the old one, so without this two shops would
        // share the same windows and current scene for a while.
        shop.reset();
    }
}

TEST_F(PurchaseChainTest, WhileItRunsTheBackKeyIsSwallowedAndADimmerTakesTheTouches) {
    open();
    // Counted before the chain starts, to show at the end that it leaves nothing behind on the
    // window layer.
    const int layerChildren = MasterViewport::windowLayer->numChildren();
    buy();
    ASSERT_TRUE(shop->storeAsked(1));
    EXPECT_TRUE(shop->economy().purchaseChain().isRunning());
    // notifyBackKey returns false when a listener took the key and true when nobody did.
    EXPECT_FALSE(shop->frame->loop.notifyBackKey()) << "swallowed";
    std::shared_ptr<Dimmer> dimmer;
    for (auto& c : MasterViewport::windowLayer->children())
        if (auto d = std::dynamic_pointer_cast<Dimmer>(c)) dimmer = d;
    ASSERT_NE(dimmer, nullptr);
    EXPECT_DOUBLE_EQ(dimmer->brightness(), PurchaseChain::DIMMER_BRIGHTNESS);
    shop->store->failPurchase("user cancelled", 1);
    ok();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(shop->economy().purchaseChain().isRunning());
    // The dimmer is gone as soon as the chain settles, while the rest of the layer is given time
    // to clear.
    EXPECT_EQ(dimmer->parent(), nullptr);
    EXPECT_TRUE(shop->until([&] { return MasterViewport::windowLayer->numChildren() == layerChildren; }));
    EXPECT_TRUE(shop->frame->loop.notifyBackKey()) << "free again";
}

TEST_F(PurchaseChainTest, AMinorNeedsAParentsConsent) {
    struct Case {
        const char* answer;
        bool goesOn;
    };
    for (const Case c : {Case{"buttonNO", false}, Case{"buttonYES", true}}) {
        SCOPED_TRACE(c.answer);
        open();
        // Age group 1 is the minor. NO ends the chain with a closing message and the result false;
        // YES leads into the ordinary purchase.
        buy(PACK, ProductStatus::CAN_BUY, 1);
        ASSERT_TRUE(shop->tap(c.answer));
        if (c.goesOn) {
            storeCharges();
            storeConsumes();
        }
        ok();
        ASSERT_TRUE(settled());
        EXPECT_EQ(chain.value(), c.goesOn);
        const std::string last = c.goesOn ? Locales::text("payment_chain_end") : Locales::text("dissuade");
        EXPECT_EQ(shop->said(), (std::vector<std::string>{asks(Locales::text("confirm_parent")), says(last)}));
        shop.reset();
    }
}

TEST_F(PurchaseChainTest, TheBirthdayIsCheckedConfirmedAndSentBeforeThePurchase) {
    open();
    // The server's calendar: 2027, so a birthday in 2030 lies ahead.
    shop->player.update([](testsupport::PlayerServer::Player& p) { p.serverTime = 1.8e9; });
    std::vector<PurchaseChain::BirthdayEntry> typed = {{"2030", "1", "1"}, {"1990", "4", "7"}};
    // Counts how often the prompt is opened. The prompt holds references to this and to the list
    // of dates, and at() throws should the chain ask a third time.
    std::size_t asked = 0;
    shop->economy().purchaseChain().setBirthdayPrompt([&] {
        return platform::Promise<std::optional<PurchaseChain::BirthdayEntry>>::resolved(typed.at(asked++));
    });
    // The client needs the same time as the server, because it turns down a date that lies ahead
    // by itself, before it sends anything.
    shop->user->syncRemoteProperties(Json{{"server_time", 1.8e9}});
    buy(PACK, ProductStatus::AGE_AUTH, 0);
    ok();                                  // the date ahead is refused before anything is sent
    ASSERT_TRUE(shop->tap("buttonYES"));  // the second is confirmed
    storeCharges();
    storeConsumes();
    ok();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(chain.value());
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(shop->serverPlayer().birthday, std::optional<std::string>("1990-04-07")) << "padded to two digits";
    // A refused date brings the prompt back without a confirmation. The question shows the date as
    // typed, 4 and 7, though the server receives 04 and 07. No parent's consent is asked
    // afterwards.
    EXPECT_EQ(shop->said(), (std::vector<std::string>{says(Locales::text("birthday_invalid")),
                                                      asks(Locales::text("birthday_confirm_text", "1990", "4", "7")),
                                                      says(Locales::text("payment_chain_end"))}));
}

TEST_F(PurchaseChainTest, ClosingTheBirthdayOrDecliningItsConfirmationEndsSilently) {
    for (const bool closes : {true, false}) {
        SCOPED_TRACE(closes ? "closed" : "declined");
        open();
        shop->economy().purchaseChain().setBirthdayPrompt([closes] {
            using Entry = std::optional<PurchaseChain::BirthdayEntry>;
            // An empty entry stands for the closed window; a filled one leads on to the
            // confirmation.
            return platform::Promise<Entry>::resolved(closes ? Entry() : Entry(PurchaseChain::BirthdayEntry{"1990", "12", "24"}));
        });
        buy(PACK, ProductStatus::AGE_AUTH, 0);
        // Only a typed date brings up a dialog to answer; a closed prompt ends the chain at once.
        if (!closes) {
            ASSERT_TRUE(shop->tap("buttonNO"));
        }
        ASSERT_TRUE(settled());
        EXPECT_FALSE(chain.value());
        EXPECT_TRUE(shop->store->calls.empty());
        // The chain has to stop before its first payment request, so neither the store nor the
        // server's payment menu may have been asked.
        for (const auto& r : shop->server.requests()) EXPECT_NE(r.path, "api/payment_android/menu") << "nothing was sent";
        shop.reset();
    }
}

TEST_F(PurchaseChainTest, TheBirthdayWindowsFieldsAreTypedIntoAndGoWithIt) {
    open();
    buy(PACK, ProductStatus::AGE_AUTH, 0);
    std::shared_ptr<BirthdayCheckWindow> window;
    // Input has to wait until the window is on top and its opening movement is over. No prompt is
    // replaced here, so the chain opens its real birthday window.
    ASSERT_TRUE(shop->until([&] {
        auto w = shop->windows();
        window = w.empty() ? nullptr : std::dynamic_pointer_cast<BirthdayCheckWindow>(w.back());
        return window && !window->currentTween().isActive();
    }));
    auto& native = shop->scene->getNativeContainer();
    EXPECT_EQ(native.numChildren(), 3) << "the three fields stand in the scene's native container";
    window->field_year()->insertText("1990");
    window->field_month()->insertText("4");
    window->field_date()->insertText("7");
    ok();
    ASSERT_TRUE(shop->tap("buttonYES"));
    storeCharges();
    storeConsumes();
    ok();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(chain.value());
    // The fields do not stand inside the window but in the scene's native container, so closing
    // the window has to take them out as well.
    EXPECT_EQ(native.numChildren(), 0) << "the fields went with the window";
    EXPECT_EQ(shop->serverPlayer().birthday, std::optional<std::string>("1990-04-07"));
}

TEST_F(PurchaseChainTest, TheShopRunsAChainForAChosenPackFollowsTheMenuAndClosesWithTheBackKey) {
    open();
    // With a birthday on record the chain goes from the tapped pack to the store without asking
    // for one.
    shop->player.update([](testsupport::PlayerServer::Player& p) { p.birthday = "1980-01-01"; });
    auto menu = shop->user->payment_menu();
    ASSERT_TRUE(shop->until([&] { return !menu.isPending(); }));
    auto closed = shop->economy().openTokenShop(shop->user, menu.value());
    std::shared_ptr<ShopRubyWindow> window;
    // The list is filled after the window appears, so the wait also covers a menu that is not
    // there yet or has no rows.
    ASSERT_TRUE(shop->until([&] {
        auto w = shop->windows();
        window = w.empty() ? nullptr : std::dynamic_pointer_cast<ShopRubyWindow>(w.back());
        return window && !window->currentTween().isActive() && window->menu() && !window->menu()->getCells().empty();
    }));
    EXPECT_EQ(shop->economy().shopRubyWindow(), window);
    shop->seconds(0.5);  // the back button's pop-in
    // Kept for the comparison below: the purchase must put a new list in place, not leave the old
    // one with its earlier statuses.
    const auto firstList = window->menu();
    auto& row = dynamic_cast<ShopRubyListCellController&>(*firstList->getCells().at(0));
    shop->tapOn(*row.buyButton());
    ASSERT_TRUE(shop->storeAsked(1));
    // The same false has two meanings in this test. Here the running chain takes the key and the
    // shop stays open; once the chain is over, the shop's own listener takes it and closes the
    // window.
    EXPECT_FALSE(shop->frame->loop.notifyBackKey()) << "swallowed while the chain runs";
    storeCharges();
    storeConsumes();
    ok();
    ASSERT_TRUE(shop->until([&] { return !shop->economy().purchaseChain().isRunning(); }));
    EXPECT_NE(window->menu(), firstList) << "rebuilt from the reloaded menu";
    EXPECT_TRUE(closed.isPending()) << "the shop stays open for the next pack";
    EXPECT_FALSE(shop->frame->loop.notifyBackKey()) << "the back key closes the shop";
    ASSERT_TRUE(shop->until([&] { return !closed.isPending(); }));
    EXPECT_EQ(closed.value(), ButtonType::CLOSE);
    EXPECT_TRUE(shop->until([&] { return shop->economy().shopRubyWindow() == nullptr; }));
    // True means that nobody took the key, so the listeners of both the chain and the shop are
    // gone.
    EXPECT_TRUE(shop->frame->loop.notifyBackKey()) << "no listener of the shop is left";
}

// What the next start does with a purchase the store still owns: the handshake's steps report it
// through the screen's connect and consume it.
TEST_F(PurchaseChainTest, APurchasePaidButNeverCreditedIsSettledAtTheNextStart) {
    open();
    const int before = vmoney();
    buy();
    ASSERT_TRUE(shop->storeAsked(1));
    // Unlike the spoiled answer in the table above, this fault keeps the server from crediting
    // anything, as the empty purchase list below shows. It is set once the store has been asked,
    // so that it hits the finish and not the start.
    shop->server.breakNext(Fault::Close);
    shop->store->answerPurchase(DATA, SIGNATURE);
    // The finish failed; the application ends while its dialog is up.
    ASSERT_TRUE(shop->until([&] { return shop->said().size() == 1; }));
    EXPECT_EQ(shop->said().front(), says(Locales::text("connect_failure", 4103)));
    // Only the scene is replaced. The server and the store stay with the shop, so they still know
    // what happened before the restart.
    AbstractScene::launch(std::make_unique<ShopScene::Scene>());
    EXPECT_EQ(shop->serverPlayer().purchases.size(), 0u);
    EXPECT_EQ(shop->store->calls, std::vector<std::string>{std::string("purchase:") + PACK}) << "not consumed";

    // The next start: the store lists it as owned.
    auto* next = static_cast<ShopScene::Scene*>(AbstractScene::current());
    // The steps take the chain of the new scene, not the one that was waiting behind the dialog.
    HandshakePurchaseSteps steps(next->economy->purchaseChain());
    auto owned = steps.loadOwnedPurchases(*shop->user);
    // The store's count runs on over the restart: the purchase was the first request, the
    // inventory is the second and the consume the third.
    ASSERT_TRUE(shop->storeAsked(2));
    shop->store->answerInventory({{PACK, DATA, SIGNATURE}});
    ASSERT_TRUE(shop->until([&] { return !owned.isPending(); }));
    ASSERT_EQ(owned.value().size(), 1u);
    auto report = steps.reportPurchase(*shop->user, owned.value().front());
    ASSERT_TRUE(shop->until([&] { return !report.isPending(); }));
    ASSERT_TRUE(report.isFulfilled()) << report.error().message();
    EXPECT_EQ(shop->serverPlayer().purchases.size(), 1u);
    // The first finish credited nothing, so the whole pack arrives now, and it does so before the
    // consume is sent.
    EXPECT_EQ(vmoney(), before + PACK_RUBIES);
    auto consume = steps.consumePurchase(*shop->user, owned.value().front());
    ASSERT_TRUE(shop->storeAsked(3));
    EXPECT_EQ(shop->store->calls.back(), std::string("consume:") + PACK);
    shop->store->answerConsume();
    ASSERT_TRUE(shop->until([&] { return !consume.isPending(); }));
    EXPECT_TRUE(consume.isFulfilled());
}

// The start-up handshake of a screen settles an owned purchase through that screen's own steps:
// the report inside its connect (a terminating answer ends the application there and the
// handshake never settles), then the consume.
TEST_F(PurchaseChainTest, TheHandshakeOfAScreenReportsOwnedPurchasesThroughItsConnect) {
    struct Case {
        const char* name;
        // 0 leaves the answer to the server's own rules; another value is planted as the answer to
        // the finish.
        int finishCode;
    };
    for (const Case c : {Case{"credited", 0}, Case{"the server ends the application", 822}}) {
        SCOPED_TRACE(c.name);
        open();
        testsupport::HandshakeServer handshake(shop->server.game());
        if (c.finishCode) shop->server.game().answer("api/payment_android/finish", {{"result_code", c.finishCode}, {"result_message", "再起動"}});
        const int before = vmoney();
        ApplicationInitializer init(&shop->economy().purchaseChain(), *shop->user);
        auto done = init.initialize();
        // This run has no purchase of its own, so the inventory is the store's first request.
        ASSERT_TRUE(shop->storeAsked(1));
        EXPECT_EQ(shop->store->calls.back(), "inventory:false");
        shop->store->answerInventory({{PACK, DATA, SIGNATURE}});
        if (c.finishCode) {
            ASSERT_TRUE(shop->until([&] { return !shop->windows().empty(); }));
            ok();
            ASSERT_TRUE(shop->until([&] { return shop->frame->loop.exitCode().has_value(); }));
            EXPECT_TRUE(done.isPending()) << "the handshake does not settle";
            // The one request is the inventory. The purchase stays owned at the store, so a later
            // start can find and report it again.
            EXPECT_EQ(shop->store->calls.size(), 1u) << "nothing consumed";
        } else {
            ASSERT_TRUE(shop->storeAsked(2));
            EXPECT_EQ(shop->store->calls.back(), std::string("consume:") + PACK);
            EXPECT_EQ(vmoney(), before + PACK_RUBIES) << "credited before the consume";
            shop->store->answerConsume();
            ASSERT_TRUE(shop->until([&] { return !done.isPending(); }));
            EXPECT_TRUE(done.isFulfilled()) << done.error().message();
            // A purchase settled at start-up plays the same sound as one made in the shop.
            EXPECT_EQ(std::count(shop->sounds.begin(), shop->sounds.end(), SystemAssets::SE_SYS_BUY), 1);
        }
        shop.reset();
    }
}

TEST_F(PurchaseChainTest, TheStartUpReportGoesThroughConnect) {
    struct Case {
        int code;
        bool terminates;
    };
    // The first three codes end the application after OK. 801 brings up the version window instead
    // and leaves the application running. In neither case does the report settle, so the handshake
    // cannot go on to the consume.
    for (const Case c : {Case{20, true}, Case{100, true}, Case{821, true}, Case{801, false}}) {
        SCOPED_TRACE(c.code);
        open();
        shop->server.game().answer("api/payment_android/finish", {{"result_code", c.code}, {"result_message", "新しいバージョンがあります"}});
        HandshakePurchaseSteps steps(shop->economy().purchaseChain());
        // The member names, "reciept" with this spelling included, are those the steps read, so
        // they have to change together.
        auto report = steps.reportPurchase(*shop->user, Json{{"product_key", PACK}, {"payment_key", DATA}, {"reciept", SIGNATURE}});
        ASSERT_TRUE(shop->until([&] { return !shop->windows().empty(); }));
        // Gives the window time to open before the tap, and for 801 time in which an unwanted exit
        // would show.
        shop->seconds(1);
        if (c.terminates) {
            ok();
            shop->seconds(0.5);
            ASSERT_TRUE(shop->frame->loop.exitCode()) << "the application ends";
        } else {
            EXPECT_NE(std::dynamic_pointer_cast<VersionUpAlertWindow>(shop->windows().back()), nullptr);
            EXPECT_FALSE(shop->frame->loop.exitCode());
        }
        EXPECT_TRUE(report.isPending()) << "the handshake does not settle";
        shop.reset();
    }
}

TEST_F(PurchaseChainTest, ThePublicStepsRejectAsTheHandshakeReadsThem) {
    open();
    // Filled by hand, so each step can be called without a running chain. Called this way a step
    // makes one attempt and rejects; the dialogs and the repeats belong to the chain.
    PurchaseChain::Record record;
    record.userdata = shop->user;
    record.product_key = PACK;
    record.purchase = Purchase(PACK, DATA, "");
    auto refused = shop->economy().payment_finish(record);
    ASSERT_TRUE(shop->until([&] { return !refused.isPending(); }));
    ASSERT_TRUE(refused.isRejected());
    EXPECT_EQ(refused.error().message(), Locales::text("payment_network_error", "購入情報が正しくありません", 752));
    // The two failures differ in their code: 0 when the server refused for good, with 752
    // appearing only in the text, and -2 when the connection failed.
    EXPECT_EQ(refused.error().code(), 0);
    record.purchase = Purchase(PACK, DATA, SIGNATURE);
    shop->server.breakNext(Fault::Close);
    auto failed = shop->economy().payment_finish(record);
    ASSERT_TRUE(shop->until([&] { return !failed.isPending(); }));
    ASSERT_TRUE(failed.isRejected());
    EXPECT_EQ(failed.error().message(), Locales::text("connect_failure", 4103));
    EXPECT_EQ(failed.error().code(), -2);
    // The finish before it failed, yet the request still goes to the store: the step does not
    // check for a credit, so keeping finish before consume is up to its caller.
    auto consume = shop->economy().consume_item(record);
    ASSERT_TRUE(shop->storeAsked(1));
    shop->store->failConsume("item not owned", 8);
    ASSERT_TRUE(shop->until([&] { return !consume.isPending(); }));
    ASSERT_TRUE(consume.isRejected());
    EXPECT_EQ(consume.error().message(), "item not owned");
    EXPECT_EQ(consume.error().code(), 8);
    EXPECT_TRUE(shop->said().empty()) << "no dialog of their own";
}

TEST_F(PurchaseChainTest, AFinishAnswerSaysWhetherThePurchaseIsCredited) {
    // Only 0 and 751 count as credited, and only as numbers: the text "0", a missing code and a
    // null answer all give false. This decides whether a purchase may be consumed, so an unclear
    // answer must not pass.
    const std::pair<Json, bool> cases[] = {
        {{{"result_code", 0}}, true},   {{{"result_code", 751}}, true}, {{{"result_code", 752}}, false},
        {{{"result_code", 903}}, false}, {{{"other", 0}}, false},        {Json(), false},
        {{{"result_code", "0"}}, false},
    };
    for (const auto& [answer, credited] : cases) EXPECT_EQ(PaymentService::isCredited(answer), credited) << answer.dump();
}

}  // namespace
