/*
 * Checks two parts of the native layer. One is a request that waits for either of two notices and
 * takes only the first; the other is the billing used where there is no store, which answers each
 * kind of request with an event on a later turn of the loop.
 */
#include <gtest/gtest.h>

#include "platform/native/NoticeRequest.h"
#include "platform/native/NullStoreBilling.h"
#include "platform/runtime/EventLoop.h"

namespace {

using platform::EventLoop;
using platform::NativeFailure;
using platform::NullStoreBilling;
using platform::StoreBilling;

TEST(NoticeRequestTest, TheFirstNoticeSettlesAndRemovesBothListeners) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    platform::EventDispatcher source;
    std::vector<std::string> got;
    bool sent = false;
    // The last argument sends the request and runs inside this call, after both listeners are in
    // place, so even an answer raised at once would be heard.
    platform::NoticeRequest::send(
        source, "ok", [&](platform::Event&) { got.push_back("ok"); }, "fail",
        [&](platform::Event&) { got.push_back("fail"); },
        [&] {
            // Both listeners exist when the request goes out.
            EXPECT_EQ(source.listenerCount("ok"), 1u);
            EXPECT_EQ(source.listenerCount("fail"), 1u);
            sent = true;
        });
    EXPECT_TRUE(sent);
    // The first notice settles the request and removes both listeners, so the "ok" and the second
    // "fail" reach nobody and the list keeps one entry.
    source.dispatchEventWith("fail");
    source.dispatchEventWith("ok");
    source.dispatchEventWith("fail");
    EXPECT_EQ(got, std::vector<std::string>{"fail"});
    EXPECT_EQ(source.listenerCount("ok"), 0u);
    EXPECT_EQ(source.listenerCount("fail"), 0u);
}

TEST(NullStoreBillingTest, IsNotSupportedAndAnswersAnyRequestOnALaterTurn) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    auto billing = StoreBilling::createDefault();
    EXPECT_FALSE(billing->isSupported());
    EXPECT_FALSE(billing->isRunning());
    std::vector<std::string> got;
    for (auto type : {StoreBilling::UNSUPPORTED, StoreBilling::INVENTORY_FAILED, StoreBilling::PURCHASE_FAILED,
                      StoreBilling::CONSUME_FAILED})
        billing->addEventListener(type, [&got](platform::Event& e) {
            // The data is optional: its text is added after a colon only if the event carries a
            // NativeFailure.
            auto* f = e.dataAs<NativeFailure>();
            got.push_back(e.type() + (f ? ":" + f->text : ""));
        });
    // Each of these four calls leads to one event, and the events arrive in the order of the
    // calls.
    billing->start("key");
    billing->requestInventory(false);
    billing->purchase("p");
    billing->consume("p");
    EXPECT_TRUE(got.empty());  // never at once
    loop.drain();
    ASSERT_EQ(got.size(), 4u);
    // Equal to the bare type, so the answer to start carries no failure text, unlike the one to
    // requestInventory below.
    EXPECT_EQ(got[0], StoreBilling::UNSUPPORTED);
    EXPECT_NE(got[1].find("not supported"), std::string::npos);

    // An answer still queued when the backend goes is dropped.
    billing->purchase("p");
    // The purchase's answer is still waiting in the loop here. Delivering it would use a backend
    // that no longer exists, so the count must stay at 4.
    billing.reset();
    loop.drain();
    EXPECT_EQ(got.size(), 4u);
}

}  // namespace
