/*
 * Exercises the ready-made functions in ApplicationInitializer::Services against a scripted store
 * and a scripted extension context. A purchase travels from the store through PaymentService into
 * a JSON object, and that same object is handed back to be consumed. Answers reach the promises
 * when the loop is drained, so each scripted answer is followed by a drain before the promise is
 * read. The session test installs a global context opener and takes it away again at its end.
 */
#include <gtest/gtest.h>

#include "core/ApplicationInitializer.h"
#include "core/Lissovane.h"
#include "data/UserData.h"
#include "payment/PaymentService.h"
#include "platform/native/ScriptedExtensionContext.h"
#include "platform/native/ScriptedStoreBilling.h"
#include "platform/runtime/EventLoop.h"

namespace {

using platform::EventLoop;
using rabbit::ApplicationInitializer;
using rabbit::PaymentService;

// The handshake's own services reach the store and the advertising service through their front ends.
TEST(HandshakeServicesTest, OwnedPurchasesComeFromTheStoreAndAreConsumedThere) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    auto billing = std::make_unique<platform::ScriptedStoreBilling>();
    // The plain pointer is taken before the move, because PaymentService owns the billing object
    // from then on. It is not used after the shutdown below.
    auto* store = billing.get();
    PaymentService::initialize(std::move(billing));
    store->answerReady();
    loop.drain();

    rabbit::UserData user;
    ApplicationInitializer::Services services;
    auto owned = services.loadOwnedPurchases(user);
    store->answerInventory({{"ruby_100", R"({"orderId":"A"})", "sigA"}});
    loop.drain();
    ASSERT_TRUE(owned.isFulfilled());
    ASSERT_EQ(owned.value().size(), 1u);
    auto& p = owned.value()[0];
    EXPECT_EQ(p["product_key"], "ruby_100");
    EXPECT_EQ(p["payment_key"], R"({"orderId":"A"})");
    EXPECT_EQ(p["reciept"], "sigA");
    EXPECT_TRUE(p["transaction_id"].is_null());

    auto consumed = services.consumePurchase(user, p);
    EXPECT_EQ(store->calls.back(), "consume:ruby_100");
    store->answerConsume();
    loop.drain();
    EXPECT_TRUE(consumed.isFulfilled());
    // A product key of 5 is not a string, so the purchase is refused through the promise and not
    // by a throw.
    auto bad = services.consumePurchase(user, nlohmann::json{{"product_key", 5}});
    loop.drain();
    EXPECT_TRUE(bad.isRejected());
    PaymentService::shutdown();

    // Without a running store nothing is owned.
    PaymentService::initialize();
    loop.drain();
    auto none = services.loadOwnedPurchases(user);
    loop.drain();
    ASSERT_TRUE(none.isFulfilled());
    EXPECT_TRUE(none.value().empty());
}

TEST(HandshakeServicesTest, TheSessionStartsWithTheUserId) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    auto context = std::make_shared<platform::ScriptedExtensionContext>();
    platform::ExtensionContext::setOpener([context](const std::string&, const std::string&) { return context; });
    ApplicationInitializer::Services services;
    services.startSession(std::nullopt);
    // Without a user id no native call is made at all. With one, the id is the sole argument of
    // the conversion.
    EXPECT_TRUE(context->calls.empty());
    services.startSession(std::string("user-7"));
    ASSERT_EQ(context->callsOf("sendConversion").size(), 1u);
    EXPECT_EQ(context->callsOf("sendConversion")[0].arguments, std::vector<nlohmann::json>{"user-7"});
    platform::ExtensionContext::setOpener(nullptr);
}

}  // namespace
