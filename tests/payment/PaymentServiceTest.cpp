/*
 * Drives the payment service through a scripted store: a test sends a request, plays the store's
 * answer or failure by hand, drains the event loop and then looks at the promise. The service is
 * one shared instance that initialize sets up and shutdown takes down together with its store.
 * Between them the tests hold it to one request of a kind at a time, to listeners that go once a
 * request is settled, and to silence after shutdown. The last tests need no store and read the
 * pack menu out of a JSON answer.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "data/UserData.h"
#include "payment/PaymentService.h"
#include "payment/Product.h"
#include "payment/ProductStatus.h"
#include "platform/files/Settings.h"
#include "platform/native/ScriptedStoreBilling.h"
#include "support/LogRecorder.h"

namespace {

using platform::EventLoop;
using platform::ScriptedStoreBilling;
using platform::StoreBilling;
using rabbit::PaymentService;

class PaymentServiceTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::Settings::reset();
    }
    // Starts the service on a scripted store; answers its start with ready unless told otherwise.
    ScriptedStoreBilling& startWithStore(bool ready = true) {
        auto billing = std::make_unique<ScriptedStoreBilling>();
        // The service takes ownership of the store, so the plain pointer is fetched before the
        // move. It, and the reference returned from here, hold only until the service is shut
        // down.
        auto* store = billing.get();
        started = PaymentService::initialize(std::move(billing));
        // Lets whatever the start has queued run before the store answers; the second drain
        // delivers that answer to the promise.
        loop.drain();
        if (ready)
            store->answerReady();
        else
            store->answerUnsupported();
        loop.drain();
        return *store;
    }
    bool traced(const std::string& s) const { return log.contains(s); }

    // Declared first, so it is destroyed last, after the promise and the other members below.
    EventLoop loop{EventLoop::ClockMode::Manual};
    // Debug lines too: the key must be in no line of any level.
    testsupport::LogRecorder log{platform::Log::Level::Debug};
    platform::Promise<int> started;
    std::shared_ptr<rabbit::UserData> user = std::make_shared<rabbit::UserData>();
};

TEST_F(PaymentServiceTest, WithoutBillingTheStartAndTheInventoryAnswerLaterAndAskNothing) {
    auto billing = std::make_unique<ScriptedStoreBilling>(/*supported=*/false);
    auto* store = billing.get();
    auto start = PaymentService::initialize(std::move(billing));
    // Nothing has to be asked of this store, yet the promise settles on a later turn, so callers
    // see the same order as with a real answer.
    EXPECT_TRUE(start.isPending());
    loop.drain();
    ASSERT_TRUE(start.isFulfilled());
    EXPECT_EQ(start.value(), 0);
    auto inventory = PaymentService::service()->load_player_inventory(user);
    bool seen = false;
    inventory.then([&](const PaymentService::Inventory&) { seen = true; });
    EXPECT_FALSE(seen);  // its callbacks run on a later turn
    loop.drain();
    EXPECT_TRUE(seen);
    ASSERT_TRUE(inventory.isFulfilled());
    EXPECT_EQ(inventory.value().userdata, user);
    EXPECT_TRUE(inventory.value().purchases.empty());
    // Not even "create" reaches a store that says it is unsupported.
    EXPECT_TRUE(store->calls.empty());
    // The machine's own backend is such a device.
    PaymentService::shutdown();
    auto machine = PaymentService::initialize();
    loop.drain();
    EXPECT_TRUE(machine.isFulfilled());
    EXPECT_FALSE(PaymentService::service()->isSupported());
}

TEST_F(PaymentServiceTest, StartHandsTheKeyFromItsSettingAndNeverTracesIt) {
    // One repeated letter lets the search for four of them below catch a shortened key in the log
    // as well as the whole one.
    const std::string key(392, 'K');
    platform::Settings::set(PaymentService::PUBLIC_KEY_SETTING, key);
    auto& store = startWithStore();
    EXPECT_EQ(store.calls, (std::vector<std::string>{"create", "start"}));
    EXPECT_EQ(store.startedWithKey, key);
    ASSERT_TRUE(started.isFulfilled());
    EXPECT_TRUE(PaymentService::service()->isRunning());
    EXPECT_TRUE(traced("[PaymentService] STARTING BILLING SERVICE ..."));
    EXPECT_TRUE(traced("[PaymentService] SERVICE READY"));
    EXPECT_FALSE(log.contains("KKKK"));
    // Both start listeners are gone: a late notice changes nothing.
    EXPECT_EQ(store.listenerCount(StoreBilling::READY), 0u);
    EXPECT_EQ(store.listenerCount(StoreBilling::UNSUPPORTED), 0u);
}

// A store that turns out to be unsupported fulfils the start and does not reject it, so start-up
// can go on. From then on an inventory is answered as empty, while a purchase, which has no such
// harmless answer, is rejected.
TEST_F(PaymentServiceTest, NotSupportedNoticeEndsTheStartAndLeavesAnEmptyInventory) {
    auto& store = startWithStore(/*ready=*/false);
    ASSERT_TRUE(started.isFulfilled());
    EXPECT_TRUE(traced("SERVICE UNSUPPORTED"));
    EXPECT_FALSE(PaymentService::service()->isRunning());
    auto inventory = PaymentService::service()->load_player_inventory(user);
    loop.drain();
    ASSERT_TRUE(inventory.isFulfilled());
    EXPECT_TRUE(inventory.value().purchases.empty());
    EXPECT_EQ(store.calls.size(), 2u);  // create, start: no inventory request
    auto buy = PaymentService::service()->purchase("ruby_100");
    loop.drain();
    EXPECT_TRUE(buy.isRejected());
}

TEST_F(PaymentServiceTest, InventoryListsOwnedPurchasesInTheStoresOrder) {
    auto& store = startWithStore();
    auto inventory = PaymentService::service()->load_player_inventory(user);
    // Checked before the loop is drained: the request reaches the store within the call itself.
    EXPECT_EQ(store.calls.back(), "inventory:false");
    // The later key comes first here, so a list sorted by key would fail the checks below.
    store.answerInventory({{"ruby_500", R"({"orderId":"B"})", "sigB"}, {"ruby_100", R"({"orderId":"A"})", "sigA"}});
    loop.drain();
    ASSERT_TRUE(inventory.isFulfilled());
    auto& got = inventory.value();
    EXPECT_EQ(got.userdata, user);
    ASSERT_EQ(got.purchases.size(), 2u);
    EXPECT_EQ(got.purchases[0].product_key, "ruby_500");
    // The store's data text is carried whole as payment_key, and its signature as reciept.
    EXPECT_EQ(got.purchases[0].payment_key, R"({"orderId":"B"})");
    EXPECT_EQ(got.purchases[0].reciept, "sigB");
    EXPECT_EQ(got.purchases[1].product_key, "ruby_100");
    for (auto& p : got.purchases) EXPECT_FALSE(p.transaction_id.has_value());
    EXPECT_TRUE(traced("[PaymentService] LOAD PLAYER INVENTORY ..."));
    EXPECT_TRUE(traced("[PaymentService] YOU OWN THE ITEM : ruby_500"));
    EXPECT_EQ(store.listenerCount(StoreBilling::INVENTORY_LOADED), 0u);
    EXPECT_EQ(store.listenerCount(StoreBilling::INVENTORY_FAILED), 0u);
}

TEST_F(PaymentServiceTest, InventoryFailureRejectsWithTheStoresTextAndId) {
    auto& store = startWithStore();
    auto inventory = PaymentService::service()->load_player_inventory(user);
    // Both notices come before the loop is drained, so the first has to end the request at once
    // and not when the promise's callbacks run.
    store.failInventory("Error refreshing inventory", 6);
    // A second, stale notice after the failure reaches nothing.
    store.answerInventory({{"ruby_100", "{}", "s"}});
    loop.drain();
    ASSERT_TRUE(inventory.isRejected());
    EXPECT_EQ(inventory.error().message(), "Error refreshing inventory");
    EXPECT_EQ(inventory.error().code(), 6);
    EXPECT_TRUE(traced("LOAD INVENTORY FAILED"));
    // The next request is sent normally.
    auto again = PaymentService::service()->load_player_inventory(user);
    // A failure must also free the inventory for a new request; otherwise this one would be
    // refused as still in flight.
    store.answerInventory({});
    loop.drain();
    ASSERT_TRUE(again.isFulfilled());
    EXPECT_TRUE(again.value().purchases.empty());
}

// The store's inventory answer names no request, so with two of them waiting the first answer
// would settle both. The second is therefore rejected with REQUEST_IN_FLIGHT and never reaches the
// store. The limit is per kind: the purchase sent in between is answered as usual.
TEST_F(PaymentServiceTest, ASecondRequestOfAKindInFlightIsRefusedNotSettledByTheFirstsAnswer) {
    auto& store = startWithStore();
    auto* service = PaymentService::service();
    auto first = service->load_player_inventory(user);
    auto second = service->load_player_inventory(user);
    auto buy = service->purchase("ruby_100");  // another kind goes ahead
    store.answerInventory({{"ruby_100", "{}", "s"}});
    store.answerPurchase("{\"p\":1}", "sig");
    loop.drain();
    ASSERT_TRUE(second.isRejected());
    EXPECT_EQ(second.error().code(), PaymentService::REQUEST_IN_FLIGHT);
    ASSERT_TRUE(first.isFulfilled());
    EXPECT_EQ(first.value().purchases.size(), 1u);
    ASSERT_TRUE(buy.isFulfilled());
    EXPECT_EQ(std::count(store.calls.begin(), store.calls.end(), "inventory:false"), 1);
}

TEST_F(PaymentServiceTest, PurchaseAndConsumeCarryTheStoresAnswers) {
    auto& store = startWithStore();
    auto* service = PaymentService::service();
    auto buy = service->purchase("ruby_100");
    EXPECT_EQ(store.calls.back(), "purchase:ruby_100");
    store.answerPurchase(R"({"productId":"ruby_100"})", "c2ln");
    loop.drain();
    ASSERT_TRUE(buy.isFulfilled());
    EXPECT_EQ(buy.value().product_key, "ruby_100");
    EXPECT_EQ(buy.value().payment_key, R"({"productId":"ruby_100"})");
    EXPECT_EQ(buy.value().reciept, "c2ln");
    EXPECT_FALSE(buy.value().transaction_id.has_value());

    // The earlier purchase is settled, so the same kind may be asked again; the store's text and
    // number are passed on unchanged.
    auto cancelled = service->purchase("ruby_500");
    store.failPurchase("User canceled", 1);
    loop.drain();
    ASSERT_TRUE(cancelled.isRejected());
    EXPECT_EQ(cancelled.error().message(), "User canceled");
    EXPECT_EQ(cancelled.error().code(), 1);

    auto failed = service->consume("ruby_100");
    EXPECT_EQ(store.calls.back(), "consume:ruby_100");
    store.failConsume("Item not owned", 8);
    loop.drain();
    ASSERT_TRUE(failed.isRejected());
    EXPECT_EQ(failed.error().code(), 8);
    // A failed consume leaves the way open for another try with the same product.
    auto consumed = service->consume("ruby_100");
    store.answerConsume();
    loop.drain();
    EXPECT_TRUE(consumed.isFulfilled());
    // A listener left behind would take the notice meant for a later request of its kind.
    for (auto type : {StoreBilling::PURCHASE_SUCCEEDED, StoreBilling::PURCHASE_FAILED, StoreBilling::CONSUME_SUCCEEDED,
                      StoreBilling::CONSUME_FAILED})
        EXPECT_EQ(store.listenerCount(type), 0u) << type;
}

TEST_F(PaymentServiceTest, AnswerAfterShutdownTouchesNothing) {
    auto& store = startWithStore();
    auto buy = PaymentService::service()->purchase("ruby_100");
    (void)store;
    PaymentService::shutdown();  // the store goes with the service, its listeners with it
    loop.drain();
    // The promise is neither fulfilled nor rejected, so code waiting on it is not called back into
    // a service that is gone.
    EXPECT_TRUE(buy.isPending());
}

TEST(ProductTest, MenuPacksAreSortedByIndexWithTheirStatus) {
    // The JSON library keeps members sorted by name, which would give ruby_big, ruby_mid,
    // ruby_small. The indexes 3, 2 and 1 turn that around, so the order checked below can only
    // come from sorting by index. ruby_mid lacks its picture and its status to show what stands in
    // for them.
    auto answer = nlohmann::json::parse(R"({
        "age_group": 3,
        "menu": {
          "ruby_big": {"index": 3, "name": "Big", "asset_id": "A3", "subtexture_id": "ruby_3", "price": "¥1,000"},
          "ruby_small": {"index": 1, "name": "Small", "asset_id": "A1", "subtexture_id": "ruby_1", "price": "¥100"},
          "ruby_mid": {"index": 2, "name": "Mid", "price": "¥500"}
        },
        "product_status": {"ruby_big": "AGE_AUTH", "ruby_small": "CAN_BUY"}
    })");
    auto packs = rabbit::Product::listFromMenu(answer);
    ASSERT_EQ(packs.size(), 3u);
    EXPECT_EQ(packs[0].key, "ruby_small");
    EXPECT_EQ(packs[0].subtexture, "ruby_1");
    EXPECT_EQ(packs[0].assetID, "A1");
    EXPECT_EQ(packs[0].price, "¥100");
    EXPECT_EQ(packs[0].status, rabbit::ProductStatus::CAN_BUY);
    EXPECT_EQ(packs[1].key, "ruby_mid");
    EXPECT_EQ(packs[1].subtexture, "");
    EXPECT_EQ(packs[1].status, rabbit::ProductStatus::CANNOT_BUY);  // no status: not offered
    EXPECT_EQ(packs[2].key, "ruby_big");
    EXPECT_EQ(packs[2].index, 3);
    EXPECT_EQ(packs[2].status, rabbit::ProductStatus::AGE_AUTH);
}

TEST(ProductTest, WrongTypesAreRefusedNamingTheMember) {
    // Each case breaks one member, and the error must name it by its dotted path in quotes.
    // 4294967296 is 2^32, which would wrap to index 0 in a 32-bit int. The pack without members in
    // the fourth case is not itself an error; only the number given as its status is.
    struct Case {
        const char* json;
        const char* member;
    } cases[] = {
        {R"({"menu": []})", "\"menu\""},
        {R"({"menu": {"a": {"index": "1"}}})", "\"menu.a.index\""},
        {R"({"menu": {"a": {"name": 5}}})", "\"menu.a.name\""},
        {R"({"menu": {"a": {}}, "product_status": {"a": 1}})", "\"product_status.a\""},
        {R"({"menu": {"a": {"index": 4294967296}}})", "\"menu.a.index\""},
    };
    for (auto& c : cases) {
        try {
            rabbit::Product::listFromMenu(nlohmann::json::parse(c.json));
            // Reached only when the call above did not throw.
            ADD_FAILURE() << c.json;
        } catch (const platform::Error& e) {
            EXPECT_NE(std::string(e.message()).find(c.member), std::string::npos) << e.message();
        }
    }
    // A missing menu, unlike one of the wrong type, is an empty list.
    EXPECT_TRUE(rabbit::Product::listFromMenu(nlohmann::json::parse("{}")).empty());
}

}  // namespace
