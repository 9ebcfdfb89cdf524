// The owners' cancellation model: tokens and lifetimes, bound promise chains, owned timers and
// later-turn callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"

using namespace platform;

namespace {

// On the manual clock time stands still until a test calls drain() or advance(), so a test can end
// an owner at an exact point between turns. Callbacks append to log, which shows both what ran and
// in which order.
struct CancelTokenTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::vector<std::string> log;
};

TEST_F(CancelTokenTest, CancellingRunsTheHooksOnceNewestFirstAndALateHookAtOnce) {
    CancelToken token;
    // A copy shares the cancellation state of its original: cancelling through copy runs the hooks
    // that were added through token.
    CancelToken copy = token;
    token.onCancel([&] { log.push_back("first"); });
    auto removed = token.onCancel([&] { log.push_back("removed"); });
    token.onCancel([&] { log.push_back("second"); });
    token.removeHook(removed);
    copy.cancel();
    copy.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
    // On a token that is already cancelled the hook runs inside onCancel() and is not stored,
    // hence the id 0 and a hook count that stays at 0.
    EXPECT_EQ(token.onCancel([&] { log.push_back("late"); }), 0u);
    EXPECT_EQ(log.back(), "late");
    EXPECT_EQ(token.hookCount(), 0u);
}

TEST_F(CancelTokenTest, ALifetimeEndsItsTokenWhenDestroyedAndGuardedCallbacksStopThen) {
    CancelToken token;
    // Declared outside the block so that it outlives its owner and can be called once more after
    // the owner is destroyed.
    std::function<void(int)> callback;
    {
        Lifetime owner;
        token = owner.token();
        callback = owner.guard([&](int v) { log.push_back(std::to_string(v)); });
        callback(1);
    }
    EXPECT_TRUE(token.isCancelled());
    callback(2);
    EXPECT_EQ(log, std::vector<std::string>{"1"});
}

TEST_F(CancelTokenTest, ABoundChainRejectsAtOnceWhenItsOwnerGoesAndNoneOfItsHandlersRuns) {
    Deferred<int> source;
    auto owner = std::make_unique<Lifetime>();
    auto chain = source.promise()
                     .bind(owner->token())
                     .then([&](int v) {
                         log.push_back("then");
                         return v;
                     })
                     .otherwise([&](const Error&) {
                         log.push_back("otherwise");
                         return 0;
                     })
                     .always([&] { log.push_back("always"); });
    chain.done([&](int) { log.push_back("done"); }, [&](const Error&) { log.push_back("done failure"); });
    loop.drain();
    // The source is still unsettled here, so the rejection that follows can come only from the
    // owner's token.
    owner.reset();
    loop.drain();
    ASSERT_TRUE(chain.isRejected()) << "the chain settles: whoever waits for it does not hang";
    EXPECT_TRUE(CancelToken::isCancellation(chain.error()));
    // A value that arrives after the cancellation must not revive the chain: 5 reaches none of the
    // handlers.
    source.resolve(5);
    loop.drain();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(loop.uncaughtErrorCount(), 0u) << "a cancellation is not an uncaught error";
}

TEST_F(CancelTokenTest, AChainWaitingOnAnInnerPromiseSettlesWhenCancelled) {
    Lifetime owner;
    Deferred<void> inner;
    // The first handler returns a promise that is still pending, so the chain now waits on inner
    // and no longer on its own start. Cancelling has to settle it from that state too.
    auto chain = Promise<void>::resolved().bind(owner.token()).then([&] { return inner.promise(); }).then([&] {
        log.push_back("after inner");
    });
    loop.drain();
    EXPECT_TRUE(chain.isPending());
    owner.end();
    loop.drain();
    EXPECT_TRUE(chain.isRejected());
    inner.resolve();
    loop.drain();
    EXPECT_TRUE(log.empty());
}

TEST_F(CancelTokenTest, ALiveOwnersChainRunsAsUsualAndLeavesNoHookBehind) {
    Lifetime owner;
    auto chain = Promise<int>::resolved(2).bind(owner.token()).then([](int v) { return v * 3; }).delay(10);
    loop.advance(10);
    ASSERT_TRUE(chain.isFulfilled());
    EXPECT_EQ(chain.value(), 6);
    // Once the chain has settled, its hooks are off the token; otherwise a long-lived owner would
    // gather one for every chain it ever bound.
    EXPECT_EQ(owner.token().hookCount(), 0u);
}

TEST_F(CancelTokenTest, AnOwnersTimersAndLaterTurnsAreDroppedWhenItGoes) {
    auto owner = std::make_unique<Lifetime>();
    loop.setTimeout(10, [&] { log.push_back("timeout"); }, owner->token());
    loop.setInterval(10, [&] { log.push_back("interval"); }, owner->token());
    loop.post([&] { log.push_back("post"); }, owner->token());
    // The posted turn is not a timer, so the count is 2 and not 3.
    EXPECT_EQ(loop.pendingTimers(), 2u);
    owner.reset();
    EXPECT_EQ(loop.pendingTimers(), 0u) << "the timers are cleared, not left to fire into nothing";
    // 50 ms would be enough for the timeout, several interval ticks and the posted turn.
    loop.advance(50);
    EXPECT_TRUE(log.empty());
}

TEST_F(CancelTokenTest, AnOwnedTimerThatFiredLeavesNoHookAndAnOwnerOutlivingTheLoopIsSafe) {
    Lifetime owner;
    {
        EventLoop inner(EventLoop::ClockMode::Manual);
        inner.setTimeout(5, [&] { log.push_back("fired"); }, owner.token());
        inner.advance(5);
        EXPECT_EQ(owner.token().hookCount(), 0u);
        // Due at 10 while the inner clock stops at 5, so this timer is still pending when its loop
        // is destroyed.
        inner.setTimeout(5, [&] { log.push_back("never"); }, owner.token());
    }
    owner.end();  // the loop of its timer has gone: nothing is touched
    EXPECT_EQ(log, std::vector<std::string>{"fired"});
}

}  // namespace
