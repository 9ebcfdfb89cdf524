/*
 * Checks when promise callbacks run, how values and errors travel down a chain, and how several
 * promises combine. Each case builds promises against the fixture's manual loop, where nothing
 * runs until the case drains the loop or advances its clock. That makes the state before and after
 * a turn visible, so a case can settle a promise, look, drain and look again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Promise.h"

using namespace platform;

namespace {

struct PromiseTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
};

TEST_F(PromiseTest, CallbacksRunOnALaterTurnEvenWhenAlreadySettled) {
    std::vector<std::string> log;
    auto p = Promise<int>::resolved(7);
    p.then([&](int v) { log.push_back("then " + std::to_string(v)); });
    log.push_back("sync");
    EXPECT_EQ(log, std::vector<std::string>{"sync"});
    loop.drain();
    EXPECT_EQ(log, (std::vector<std::string>{"sync", "then 7"}));
}

TEST_F(PromiseTest, ChainsRunInOrderAndAdoptReturnedPromises) {
    std::vector<std::string> log;
    Deferred<int> inner;
    // The first callback returns this promise while it is still pending. Resolving `d` with 1
    // therefore logs only "a1"; the chain waits until `inner` gives 2, which logs "b2", and the
    // returned "x" then logs "cx".
    Deferred<int> d;
    d.promise()
        .then([&](int v) {
            log.push_back("a" + std::to_string(v));
            return inner.promise();
        })
        .then([&](int v) {
            log.push_back("b" + std::to_string(v));
            return std::string("x");
        })
        .then([&](const std::string& s) { log.push_back("c" + s); })
        .done();
    d.resolve(1);
    loop.drain();
    EXPECT_EQ(log, std::vector<std::string>{"a1"});
    inner.resolve(2);
    loop.drain();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b2", "cx"}));
}

TEST_F(PromiseTest, ThrowInCallbackRejectsDerivedPromiseAndOtherwiseRecovers) {
    // The error passes over the `v + 1` step and reaches otherwise(), which stores 42 and returns
    // 5. That return value fulfils the next promise, so the last step makes 42 + 5 = 47.
    int code = 0;
    std::string msg;
    Promise<int>::resolved(1)
        .then([](int) -> int { throw Error("boom", 42); })
        .then([](int v) { return v + 1; })  // skipped
        .otherwise([&](const Error& e) {
            code = e.code();
            msg = e.message();
            return 5;
        })
        .then([&](int v) { code += v; })
        .done();
    loop.drain();
    EXPECT_EQ(msg, "boom");
    EXPECT_EQ(code, 47);
}

TEST_F(PromiseTest, AlwaysRunsOnBothOutcomesAndPassesThem) {
    int always = 0;
    auto a = Promise<int>::resolved(3).always([&] { ++always; });
    auto b = Promise<int>::rejected(Error("no", 9)).always([&] { ++always; });
    loop.drain();
    EXPECT_EQ(always, 2);
    ASSERT_TRUE(a.isFulfilled());
    EXPECT_EQ(a.value(), 3);
    ASSERT_TRUE(b.isRejected());
    EXPECT_EQ(b.error().code(), 9);
}

TEST_F(PromiseTest, DoneTurnsUnhandledRejectionIntoUncaughtErrorNotice) {
    // Three chains end in done() but only two give a notice, since the third has its own rejection
    // handler. An Error keeps kind Object, while a thrown string is wrapped as kind Value with the
    // string as its message.
    std::vector<Error> seen;
    loop.addEventListener(RuntimeEvents::UNCAUGHT_ERROR, [&](Event& e) {
        seen.push_back(*e.dataAs<Error>());
        e.preventDefault();
    });
    Promise<void>::rejected(Error("lost", 3)).done();
    Promise<int>::resolved(1).done([](int) { throw std::string("bare text"); });
    Promise<int>::rejected(Error("handled")).done([](int) {}, [](const Error&) {});
    loop.drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message(), "lost");
    EXPECT_EQ(seen[0].kind(), Error::Kind::Object);
    EXPECT_EQ(seen[1].message(), "bare text");
    EXPECT_EQ(seen[1].kind(), Error::Kind::Value);
}

TEST_F(PromiseTest, WhenAndAnyWithMixedOutcomes) {
    Deferred<int> a, b, c;
    auto all = when(std::vector<Promise<int>>{a.promise(), b.promise(), c.promise()});
    auto first = any(std::vector<Promise<int>>{a.promise(), b.promise(), c.promise()});
    b.reject(Error("b failed", 2));
    loop.drain();
    EXPECT_TRUE(all.isRejected());
    EXPECT_EQ(all.error().message(), "b failed");
    EXPECT_TRUE(first.isPending());  // one rejection is not enough for any()
    // `c` settles before `a`, so any() takes 30 although `a` stands first in the list.
    c.resolve(30);
    a.resolve(10);
    loop.drain();
    ASSERT_TRUE(first.isFulfilled());
    EXPECT_EQ(first.value(), 30);

    Deferred<int> x, y;
    auto ok = when(std::vector<Promise<int>>{x.promise(), y.promise()});
    // Settled in reverse on purpose: when() returns the values in the order of the list, not in
    // the order they arrived.
    y.resolve(2);
    x.resolve(1);
    loop.drain();
    ASSERT_TRUE(ok.isFulfilled());
    EXPECT_EQ(ok.value(), (std::vector<int>{1, 2}));

    // any() rejects once every promise in its list has rejected, and when() on an empty list
    // fulfils instead of waiting for ever.
    auto none = any(std::vector<Promise<int>>{Promise<int>::rejected(Error("1")), Promise<int>::rejected(Error("2"))});
    auto empty = when(std::vector<Promise<void>>{});
    loop.drain();
    EXPECT_TRUE(none.isRejected());
    EXPECT_TRUE(empty.isFulfilled());
}

TEST_F(PromiseTest, DelayWaitsOnTheLoopClock) {
    bool fired = false;
    Promise<int>::resolved(4).delay(100).then([&](int v) { fired = v == 4; });
    // One millisecond short of the delay must not fire it; the next one makes exactly 100.
    loop.advance(99);
    EXPECT_FALSE(fired);
    loop.advance(1);
    EXPECT_TRUE(fired);
    bool plain = false;
    delay(50).then([&] { plain = true; });
    loop.advance(50);
    EXPECT_TRUE(plain);
}

TEST_F(PromiseTest, NeverSettlingPromiseReleasesItsCallbacks) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    {
        Deferred<int> d;
        d.promise().then([token](int) {}).done();
        // With the local pointer gone, only the callback's copy keeps the int alive, so `watch`
        // shows whether the callback still exists.
        token.reset();
        EXPECT_FALSE(watch.expired());
    }
    loop.drain();
    EXPECT_TRUE(watch.expired());
}

TEST_F(PromiseTest, SettlingTwiceKeepsTheFirstOutcome) {
    Deferred<int> d;
    d.resolve(1);
    d.resolve(2);
    d.reject(Error("late"));
    auto p = d.promise();
    loop.drain();
    EXPECT_EQ(p.value(), 1);
}

}  // namespace
