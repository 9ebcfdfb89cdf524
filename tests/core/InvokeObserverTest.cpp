/*
 * Follows invoke notices from the event loop through InvokeObserver to its listeners, and checks
 * how long an observer lives. The observer is looked up through the current ApplicationContext, so
 * a nested context hides the outer one's observer until it ends. The last test covers the payment
 * service's start when no store billing is given.
 */
#include <gtest/gtest.h>

#include "core/ApplicationContext.h"
#include "core/InvokeObserver.h"
#include "payment/PaymentService.h"
#include "platform/runtime/EventLoop.h"

using namespace rabbit;
using platform::EventLoop;
using platform::RuntimeEvents::InvokeData;

namespace {

TEST(InvokeObserverTest, PassesEveryInvokeNoticeOnAsItCame) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    EXPECT_EQ(InvokeObserver::instance(), nullptr);
    InvokeObserver::init();
    auto* first = InvokeObserver::instance();
    // A second init keeps the existing observer, so listeners already added to it stay attached.
    InvokeObserver::init();
    EXPECT_EQ(InvokeObserver::instance(), first);
    std::vector<std::string> got;
    first->addEventListener("invoke", [&](platform::Event& e) {
        auto* d = e.dataAs<InvokeData>();
        // An invoke without arguments is recorded with nothing after the bar, as in "standard|".
        got.push_back(d->reason + "|" + (d->arguments.empty() ? "" : d->arguments[0]));
    });
    loop.notifyInvoke("openUrl", {"zembrola://verify?oauth_verifier=abc"});
    loop.notifyInvoke("standard", {});
    EXPECT_EQ(got, (std::vector<std::string>{"openUrl|zembrola://verify?oauth_verifier=abc", "standard|"}));
    InvokeObserver::shutdown();
    loop.notifyInvoke("openUrl", {"late"});
    EXPECT_EQ(got.size(), 2u);
}

TEST(InvokeObserverTest, EachRunHasItsOwnObserverWhichEndsWithIt) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    int heard = 0;
    {
        ApplicationContext run;
        InvokeObserver::init();
        ASSERT_NE(InvokeObserver::instance(), nullptr);
        InvokeObserver::instance()->addEventListener("invoke", [&](platform::Event&) { ++heard; });
        loop.notifyInvoke("standard", {});
        EXPECT_EQ(heard, 1);
        {
            // The inner context becomes the current one, so the lookup finds nothing until its
            // scope closes.
            ApplicationContext next;
            EXPECT_EQ(InvokeObserver::instance(), nullptr) << "a new run starts without one";
        }
        EXPECT_NE(InvokeObserver::instance(), nullptr) << "the outer run's is still there";
    }
    EXPECT_EQ(InvokeObserver::instance(), nullptr);
    loop.notifyInvoke("standard", {});
    EXPECT_EQ(heard, 1) << "the observer stopped listening with its run";
}

TEST(PaymentServiceTest, WithoutStoreBillingTheStartResolvesOnTheNextTurn) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    auto started = PaymentService::initialize();
    ASSERT_NE(PaymentService::service(), nullptr);
    EXPECT_TRUE(started.isPending());  // never at once
    loop.drain();
    ASSERT_TRUE(started.isFulfilled());
    EXPECT_EQ(started.value(), 0);
    // The start is fulfilled with 0 although no store runs, so a caller has to ask isRunning to
    // tell the two cases apart.
    EXPECT_FALSE(PaymentService::service()->isRunning());
}

}  // namespace
