// The scene base's economy operations against the loopback game server (the local server's
// rules): the stage start with its stamina offer, the continue, the stamina refill, the ruby
// menu and the sign-up on demand; what each shows, sends and yields.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "data/StorageFault.h"
#include "data/UserData.h"
#include "data/GameLog.h"
#include "locales/Locales.h"
#include "support/ReadOnlyStorage.h"
#include "support/kit/ShopScene.h"
#include "platform/display/TextField.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/HealStaminaWindow.h"
#include "ComponentID.h"
#include "payment/Product.h"
#include "payment/PurchaseChain.h"
#include "ui/window/UIWindow.h"

using namespace rabbit;
using Json = nlohmann::json;
using Fault = testsupport::GameServer::Fault;
using testsupport::ShopScene;
using Player = testsupport::PlayerServer::Player;
using Answer = platform::Promise<std::optional<Json>>;

namespace {

// Builds the form in which shop.said() lists a notice. Together with the prefix of a question, it
// makes a comparison fail when the right words come up in the wrong kind of dialog.
std::string says(const std::string& text) { return "says: " + text; }
std::string asks(const std::string& text) { return "asks: " + text; }

// Each test gets its own fixture and so its own ShopScene. Two copies of the player matter here:
// the server's, read with shop.serverPlayer(), and the game's, shop.user. Tests check both where
// an answer has to be carried over from one to the other.
struct EconomyOperationsTest : ::testing::Test {
    ShopScene shop;

    // The wallets are the free rubies each test gives.
    EconomyOperationsTest() {
        // With vmoney at zero, fvmoney alone is the whole wallet: fvmoney 4 is shown as 4 in the
        // continue question and counted as 4 by totalToken().
        change([](Player& p) { p.vmoney = 0; });
    }
    // The player's state as the server keeps it.
    void load() {
        // Brings the game's copy in line with the server's, then forgets the load itself, so that
        // paths() and said() afterwards hold only what the test causes.
        auto p = shop.user->player_load();
        EXPECT_TRUE(shop.until([&] { return !p.isPending(); }));
        shop.server.game().clearRequests();
        shop.log.clear();
    }
    // The server's record changes first and is then loaded. Without the load the game would decide
    // by its old counts. It also empties the request list and the log, so whatever a test did
    // before calling it no longer counts.
    void change(const std::function<void(Player&)>& f) {
        shop.player.update(f);
        load();
    }
    // True for a rejected promise as well as a fulfilled one, so a test that cares has to look at
    // isFulfilled() or the value afterwards.
    template <class P> bool settled(const P& p) { return shop.until([&] { return !p.isPending(); }); }
    // Keeps the order of sending and any repeats, so comparing with a list checks which calls were
    // made, how often and in what order.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& r : shop.server.requests()) out.push_back(r.path);
        return out;
    }
    // Looks at the last window of the list only. The empty check has to come first, because back()
    // on an empty vector is undefined.
    bool healWindowShown() {
        return shop.until([&] {
            auto w = shop.windows();
            return !w.empty() && std::dynamic_pointer_cast<HealStaminaWindow>(w.back()) != nullptr;
        });
    }
};

TEST_F(EconomyOperationsTest, AStageStartWritesTheSuspendedPlayOnlyWhenItStarts) {
    // Read before the start, because the cost is checked as a difference and not as a fixed
    // amount.
    const int stamina = shop.serverPlayer().stamina;
    auto started = shop.economy().stageStart(shop.user, "s1");
    ASSERT_TRUE(settled(started));
    // The promise carries an optional: fulfilled with none means that no play began. This has to
    // hold before the answer is read through it on the next line.
    ASSERT_TRUE(started.value());
    EXPECT_EQ(started.value()->at("result_code"), 0);
    ASSERT_TRUE(shop.user->gameProgress());
    EXPECT_EQ(shop.user->gameProgress()->nodeId, std::optional<std::string>("s1"));
    EXPECT_EQ(shop.user->gameProgress()->playId, std::optional<std::string>(shop.user->playId()));
    EXPECT_EQ(shop.serverPlayer().stamina, stamina - 1);
    // The record is on the device: a new player state reads it back.
    UserData again;
    // This object shares no memory with shop.user, so the play id it finds can only come from what
    // the start stored.
    again.initializeGameProgressSaveData();
    ASSERT_TRUE(again.gameProgress());
    EXPECT_EQ(again.gameProgress()->playId, shop.user->gameProgress()->playId);
}

TEST_F(EconomyOperationsTest, AStartWhoseRecordCannotBeWrittenIsCancelledGivingTheStaminaBackAndSaysWhy) {
    const int stamina = shop.serverPlayer().stamina;
    // Put in place after the fixture's load and before the start, and kept until the test ends, so
    // the write that follows the server's yes is refused.
    testsupport::ReadOnlyStorage readOnly;
    auto started = shop.economy().stageStart(shop.user, "s1");
    ASSERT_TRUE(shop.until([&] { return !shop.said().empty(); }));
    // The expected text is built from the same kind of error a read-only file system gives. The
    // next check then looks for the system's reason on its own, so a dialog text that dropped it
    // would still be noticed.
    EXPECT_EQ(shop.said().front(), says(StorageFault::dialogText(platform::Error::named(StorageFault::NAME, "", EROFS))));
    EXPECT_NE(shop.said().front().find(std::strerror(EROFS)), std::string::npos) << "the system's reason is shown";
    ASSERT_TRUE(shop.tap("buttonOK"));
    ASSERT_TRUE(settled(started));
    ASSERT_TRUE(started.isFulfilled()) << "never a rejection";
    EXPECT_FALSE(started.value()) << "the play does not begin";
    EXPECT_GE(readOnly.refused(), 1);
    // The order shows the course of events: the server accepts the start and takes the stamina,
    // the record fails to be written, and the cancel undoes the start.
    EXPECT_EQ(paths(), (std::vector<std::string>{"api/stage/start", "api/stage/cancel"}));
    EXPECT_EQ(shop.serverPlayer().stamina, stamina) << "the cancel gave the stamina back";
    EXPECT_FALSE(shop.user->gameProgress()) << "no suspended play is kept in memory either";
}

TEST_F(EconomyOperationsTest, WithoutStaminaTheStartOffersTheRefill) {
    struct Case {
        const char* name;
        bool accepts;
        int rubies;
    };
    // Both rounds run in one scene, so each has to put the stamina, the rubies and the suspended
    // play back to a known state first.
    for (const Case c : {Case{"declined", false, 30}, Case{"refilled", true, 30}}) {
        SCOPED_TRACE(c.name);
        change([&](Player& p) {
            p.stamina = 0;
            p.fvmoney = c.rubies;
        });
        // A record left from an earlier start would make the has_value() check below pass or fail
        // for the wrong reason.
        shop.user->setGameProgress(std::nullopt);
        auto started = shop.economy().stageStart(shop.user, "s1");
        ASSERT_TRUE(shop.tap(c.accepts ? "buttonYES" : "buttonNO"));
        if (c.accepts) {
            ASSERT_TRUE(healWindowShown());
            ASSERT_TRUE(shop.tap("buttonExchange"));
            ASSERT_TRUE(shop.tap("buttonOK"));  // "stamina_buy_finish"
        }
        ASSERT_TRUE(settled(started));
        EXPECT_EQ(started.value().has_value(), c.accepts);
        EXPECT_EQ(shop.user->gameProgress().has_value(), c.accepts) << "a record only for a play that began";
        // The question carries the number of rubies held, here 30. The refill window that follows
        // adds no entry of its own to this list.
        std::vector<std::string> said = {asks(Locales::text("no_stamina", c.rubies))};
        std::vector<std::string> sent = {"api/stage/start"};
        if (c.accepts) {
            said.push_back(says(Locales::text("stamina_buy_finish")));
            // The first start is turned down for want of stamina, the purchase fills it up, and
            // the start is then sent again without the player asking for it.
            sent = {"api/stage/start", "api/shop_stamina/buy", "api/stage/start"};
        }
        EXPECT_EQ(shop.said(), said);
        EXPECT_EQ(paths(), sent);
        if (c.accepts) {
            const auto& r = shop.server.requests();
            // With three requests sent, the first and the last are the two starts.
            EXPECT_NE(r.front().json["player"]["play_id"], r.back().json["player"]["play_id"]) << "a new play id";
            // The refill goes up to the maximum and the repeated start takes one from it, hence
            // one below the maximum.
            EXPECT_EQ(shop.serverPlayer().stamina, shop.serverPlayer().maxStamina - 1);
            EXPECT_EQ(shop.serverPlayer().fvmoney, c.rubies - shop.player.player().staminaPrice);
        }
        shop.server.game().clearRequests();
        shop.log.clear();
    }
}

TEST_F(EconomyOperationsTest, OtherAnswersAndFailuresShowTheirMessageAndYieldNone) {
    // The steps are functions because each round has to arrange the server, make the call and
    // build the expected text at its own time.
    struct Case {
        const char* name;
        std::function<void(ShopScene&)> prepare;
        std::function<Answer(ShopScene&)> run;
        std::function<std::string()> message;
    };
    // The code of a connection closed without an answer, as the request channel reports it.
    int closedCode = 0;
    {
        // Provokes one closed connection to learn its code instead of writing a number down. A
        // bare player_load rejects, while the economy operations tested below turn the same
        // failure into a dialog and an empty result.
        shop.server.breakNext(Fault::Close);
        auto p = shop.user->player_load();
        ASSERT_TRUE(settled(p));
        ASSERT_TRUE(p.isRejected());
        closedCode = p.error().code();
        shop.server.game().clearRequests();
    }
    // Two kinds of failure are covered. An answer with a result code other than zero shows the
    // server's own message, and a connection that breaks shows the game's text with the code found
    // above.
    const Case cases[] = {
        {"a start refused", [](ShopScene& s) { s.server.game().answer("api/stage/start", {{"result_code", 721}, {"result_message", "プレイIDが正しくありません"}}); },
         [](ShopScene& s) { return s.economy().stageStart(s.user, "s1"); }, [] { return std::string("プレイIDが正しくありません"); }},
        {"a start that fails", [](ShopScene& s) { s.server.breakNext(Fault::Close); },
         [](ShopScene& s) { return s.economy().stageStart(s.user, "s1"); }, [closedCode] { return Locales::text("connect_failure", closedCode); }},
        {"a menu refused", [](ShopScene& s) { s.server.game().answer("api/payment_android/menu", {{"result_code", 812}, {"result_message", "メンテナンス中です"}}); },
         [](ShopScene& s) { return s.economy().paymentMenu(s.user); }, [] { return std::string("メンテナンス中です"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the call, since the fault or the canned answer is meant for the
        // request that the call sends.
        c.prepare(shop);
        auto answer = c.run(shop);
        ASSERT_TRUE(shop.tap("buttonOK"));
        ASSERT_TRUE(settled(answer));
        ASSERT_TRUE(answer.isFulfilled()) << "never a rejection";
        EXPECT_FALSE(answer.value());
        // One dialog for each failure. The log is emptied at the end of the round so that this
        // count starts again from zero.
        ASSERT_EQ(shop.said().size(), 1u);
        const std::string said = shop.said().front();
        EXPECT_EQ(said, says(c.message()));
        shop.log.clear();
    }
}

TEST_F(EconomyOperationsTest, TheRubyMenuComesWithItsPacks) {
    int updates = 0;
    // Registered before the menu is asked for, so that an update sent while the answer is handled
    // is counted.
    shop.user->addEventListener(UserData::PAYMENT_MENU_UPDATE, [&](platform::Event&) { ++updates; });
    auto menu = shop.economy().paymentMenu(shop.user);
    ASSERT_TRUE(settled(menu));
    ASSERT_TRUE(menu.value());
    // The expected number comes from the rules the server applies to this player, so the test
    // holds when the list of products changes.
    EXPECT_EQ(menu.value()->at("menu").size(), testsupport::PlayerServer::rulesFor(shop.serverPlayer()).economy().products.size());
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(shop.said().empty());
    EXPECT_TRUE(shop.log.contains("[PaymentService] payment/menu ..."));
}

// A ruby shop window that counts the frames that step it.
struct CountingShop : UIWindow {
    CountingShop() : UIWindow(ComponentID::DG_CONFIRM_S) {}
    int updates = 0;
    // Replaces the base class's step without calling it, so the window does nothing in a frame
    // except count it.
    void update() override { ++updates; }
};

TEST_F(EconomyOperationsTest, TheOpenRubyShopIsSteppedEveryFrameAlsoWhileItsPurchaseLocksTheScreen) {
    auto window = std::make_shared<CountingShop>();
    // Hands the scene a ready-made window in place of the real shop. The lambda shares ownership,
    // so the test can go on reading the counter. The empty setup and the choice that is always
    // none keep the window from starting a purchase.
    shop.economy().setTokenShopMaker([window](const Json&) {
        PurchaseChain::Shop s;
        s.window = window;
        s.setup = [](const Json&) {};
        s.choiceOf = [](const std::any&) { return std::optional<std::pair<Product, int>>(); };
        return s;
    });
    auto menu = shop.economy().paymentMenu(shop.user);
    ASSERT_TRUE(settled(menu));
    ASSERT_TRUE(menu.value());
    auto closed = shop.economy().openTokenShop(shop.user, *menu.value());
    EXPECT_EQ(shop.economy().shopRubyWindow(), window);
    // A purchase under way: the screen is locked until it settles.
    platform::Deferred<void> purchase;
    // The promise stays pending until purchase.resolve() below, which keeps the lock on for
    // exactly as long as the test needs it.
    shop.scene->exclusiveCommand(purchase.promise(), 1).done();
    ASSERT_TRUE(shop.scene->isLocked());
    const int before = window->updates;
    shop.seconds(0.1);
    // The bound is loose on purpose, so the exact number of frames in a tenth of a second does not
    // matter. The later check counts from the same starting value and so covers both tenths.
    EXPECT_GT(window->updates - before, 4);
    purchase.resolve();
    shop.seconds(0.1);
    EXPECT_FALSE(shop.scene->isLocked());
    EXPECT_GT(window->updates - before, 8) << "and on, unlocked";
}

TEST_F(EconomyOperationsTest, TheRefillWindowOffersThePriceAndOnlyItsExchangeButtonBuys) {
    // Thirty rubies cover the price, so the refill window opens at once, without the question
    // whether to buy rubies.
    change([](Player& p) {
        p.stamina = 1;
        p.fvmoney = 30;
    });
    // Closing comes first because it changes nothing: the second round still finds 1 stamina and
    // 30 rubies, and the purchase can be checked at the end.
    for (const bool buys : {false, true}) {
        SCOPED_TRACE(buys ? "bought" : "closed");
        auto healed = shop.economy().healStamina(shop.user);
        ASSERT_TRUE(healWindowShown());
        auto window = std::dynamic_pointer_cast<HealStaminaWindow>(shop.windows().back());
        EXPECT_EQ(window->getLayout()->textField("textNumRuby")->text(), "× " + std::to_string(shop.user->staminaShopPrice()));
        if (buys) {
            ASSERT_TRUE(shop.tap("buttonExchange"));
            ASSERT_TRUE(shop.tap("buttonOK"));
        } else {
            EXPECT_FALSE(shop.frame->loop.notifyBackKey()) << "the back key closes it";
        }
        ASSERT_TRUE(settled(healed));
        EXPECT_EQ(healed.value().has_value(), buys);
        // The list is not emptied between the rounds. A request sent by the closed round would
        // show up in the second round as well.
        EXPECT_EQ(paths(), buys ? std::vector<std::string>{"api/shop_stamina/buy"} : std::vector<std::string>{});
    }
    EXPECT_EQ(shop.serverPlayer().stamina, shop.serverPlayer().maxStamina);
    EXPECT_EQ(shop.user->stamina(), shop.serverPlayer().maxStamina) << "the answer was synced";
}

TEST_F(EconomyOperationsTest, TooFewRubiesAskFirstWhetherToBuySome) {
    // Three rubies are fewer than the 4 a continue costs and fewer than the refill's price, so
    // both operations stop at the same question.
    change([](Player& p) {
        p.stamina = 1;
        p.fvmoney = 3;
        p.vmoney = 0;
    });
    GameLog log;
    struct Case {
        const char* name;
        std::function<platform::Promise<bool>(ShopScene&)> run;
    };
    // Both results are reduced to whether there was an answer, which lets one set of checks serve
    // two different operations.
    const Case cases[] = {
        {"refill", [](ShopScene& s) { return s.economy().healStamina(s.user).then([](const std::optional<Json>& v) { return v.has_value(); }); }},
        {"continue", [&log](ShopScene& s) {
             return s.economy().useContinue(s.user, "s1", 4, log).then([](const std::optional<Json>& v) { return v.has_value(); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = c.run(shop);
        ASSERT_TRUE(shop.tap("buttonNO"));
        ASSERT_TRUE(settled(result));
        EXPECT_FALSE(result.value());
        EXPECT_EQ(shop.said(), std::vector<std::string>{asks(Locales::text("no_token"))});
        EXPECT_TRUE(paths().empty()) << "nothing was sent";
        shop.log.clear();
    }
}

TEST_F(EconomyOperationsTest, AContinueAsksWithThePriceAndTheWalletAndPays) {
    // A continue needs a play to belong to. The change() below then drops this start from the
    // requests, so only the continue is left to compare.
    auto started = shop.economy().stageStart(shop.user, "s1");
    ASSERT_TRUE(settled(started));
    // Exactly the price, which is the edge between asking for the continue and offering to buy
    // rubies.
    change([](Player& p) { p.fvmoney = 4; });
    GameLog log;
    log.miss(10, -20);
    // The refusal comes first and costs nothing, so both rounds ask with the same price of 4 and
    // the same wallet of 4.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        auto continued = shop.economy().useContinue(shop.user, "s1", 4, log);
        ASSERT_TRUE(shop.tap(yes ? "buttonYES" : "buttonNO"));
        ASSERT_TRUE(settled(continued));
        EXPECT_EQ(continued.value().has_value(), yes);
        EXPECT_EQ(shop.said(), std::vector<std::string>{asks(Locales::text("confirm_continue", 4, 4))}) << "exactly enough asks";
        shop.log.clear();
    }
    EXPECT_EQ(paths(), std::vector<std::string>{"api/stage/play_continue"});
    EXPECT_EQ(shop.serverPlayer().fvmoney, 0);
    EXPECT_EQ(shop.user->totalToken(), 0);
}

TEST_F(EconomyOperationsTest, TheSignUpOnDemand) {
    // A stored id is given back without a request.
    auto stored = shop.economy().game_signup(shop.user);
    ASSERT_TRUE(settled(stored));
    EXPECT_EQ(stored.value(), std::optional<std::string>(ShopScene::USER));
    EXPECT_TRUE(paths().empty());

    // An empty "said" stands for a round without a dialog. The loop then taps nothing, and expects
    // nothing to have been shown.
    struct Case {
        const char* name;
        Json answer;
        std::optional<std::string> id;
        std::string said;
    };
    const Case cases[] = {
        {"signed up", {{"result_code", 0}, {"user_id", "2000002"}, {"cert_num", "c-1"}}, "2000002", ""},
        {"refused", {{"result_code", 9000}, {"result_message", "この端末はすでに登録されています"}}, std::nullopt,
         "この端末はすでに登録されています"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player state has no id yet, unlike shop.user, so the sign-up has to ask the
        // server.
        auto user = std::make_shared<UserData>();
        shop.server.game().answer("api/game/signup", c.answer);
        auto id = shop.economy().game_signup(user);
        if (!c.said.empty()) {
            ASSERT_TRUE(shop.tap("buttonOK"));
        }
        ASSERT_TRUE(settled(id));
        EXPECT_EQ(id.value(), c.id);
        EXPECT_EQ(user->userID(), c.id) << "the identity is kept only when signed up";
        EXPECT_EQ(shop.said(), c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{says(c.said)})
            << "the server's own message";
        shop.log.clear();
    }
}

TEST_F(EconomyOperationsTest, NothingCallsBackAfterTheSceneHasGone) {
    // The request is left open, so it is still under way when the next line puts another scene in
    // place of the one that sent it.
    shop.server.breakNext(Fault::NeverAnswer);
    bool settledAfter = false;
    shop.economy().stageStart(shop.user, "s1").always([&] { settledAfter = true; });
    AbstractScene::launch(std::make_unique<ShopScene::Scene>());
    shop.seconds(1);
    EXPECT_TRUE(shop.windows().empty()) << "no dialog of a scene that has gone";
    EXPECT_FALSE(shop.user->gameProgress());
}

}  // namespace

// The server takes the call and its answer never reaches the game; the player sees the failure
// and does the same again: the game sends the same call, the server answers it as the first, and
// the stamina or the rubies go once.
TEST_F(EconomyOperationsTest, ACallWhoseAnswerWasLostIsSentAgainTheSameAndChargedOnce) {
    // A copy, so the later comparisons still have the counts from before the first start.
    const Player before = shop.serverPlayer();
    // Unlike a closed connection, this fault lets the server carry the call out and drops only its
    // answer. The two sides then disagree until the call is repeated.
    shop.server.breakNext(Fault::LostAnswer);
    auto lost = shop.economy().stageStart(shop.user, "s1");
    ASSERT_TRUE(shop.tap("buttonOK")) << "the failure is shown";
    ASSERT_TRUE(settled(lost));
    EXPECT_FALSE(lost.value());
    EXPECT_EQ(shop.serverPlayer().stamina, before.stamina - 1) << "the server took it";
    auto started = shop.economy().stageStart(shop.user, "s1");
    ASSERT_TRUE(settled(started));
    ASSERT_TRUE(started.value());
    EXPECT_EQ(started.value()->at("result_code"), 0);
    EXPECT_EQ(shop.serverPlayer().stamina, before.stamina - 1) << "one start, charged once";
    // One more play and not two: the server recognised the repeated start by its play id.
    ASSERT_EQ(shop.serverPlayer().plays.size(), before.plays.size() + 1);
    EXPECT_EQ(shop.serverPlayer().plays.back().playId, shop.user->playId());
    EXPECT_EQ(shop.user->gameProgress()->playId, std::optional<std::string>(shop.user->playId()));

    // Twice the price, so a second charge could be paid and would show: 8 less one continue leaves
    // 4, less two would leave 0.
    change([](Player& p) { p.fvmoney = 8; });
    shop.log.clear();
    GameLog log;
    log.miss(10, -20);
    shop.server.breakNext(Fault::LostAnswer);
    auto lostContinue = shop.economy().useContinue(shop.user, "s1", 4, log);
    // Two dialogs follow each other here: the question about the continue, then the notice that
    // the call failed.
    ASSERT_TRUE(shop.tap("buttonYES"));
    ASSERT_TRUE(shop.tap("buttonOK")) << "the failure is shown";
    ASSERT_TRUE(settled(lostContinue));
    EXPECT_FALSE(lostContinue.value());
    EXPECT_EQ(shop.serverPlayer().fvmoney, 4) << "the server took it";
    EXPECT_EQ(shop.user->totalToken(), 8) << "the game still counts what it had";
    auto continued = shop.economy().useContinue(shop.user, "s1", 4, log);
    ASSERT_TRUE(shop.tap("buttonYES"));
    ASSERT_TRUE(settled(continued));
    ASSERT_TRUE(continued.value()) << "the continue it paid for";
    EXPECT_EQ(shop.serverPlayer().fvmoney, 4) << "charged once";
    EXPECT_EQ(shop.serverPlayer().plays.back().continues, 1);
    // The repeated call's answer brings the game's count from 8 down to the server's 4.
    EXPECT_EQ(shop.user->totalToken(), 4);
}
