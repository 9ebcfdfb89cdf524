/*
 * Checks that serialChain runs promise-returning steps strictly one at a time, and that
 * waitScreenUpdate resolves through a timer. The fixture's loop uses a manual clock, so a test
 * decides when things happen: drain() runs queued promise callbacks and advance() runs timers.
 * Steps write to the shared log, and its contents show which of them ran, in what order and with
 * which input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"
#include "utils/serialChain.h"
#include "utils/waitScreenUpdate.h"

using namespace rabbit;
using platform::Deferred;
using platform::Error;
using platform::EventLoop;
using platform::Promise;

namespace {

struct SerialChainTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::vector<std::string> log;
    using Step = std::function<Promise<int>(const std::optional<int>&)>;
};

TEST_F(SerialChainTest, EachStepGetsThePreviousResultAndWaitsForIt) {
    Deferred<int> slow;
    // The steps capture slow and log by reference, so both have to outlive the chain. Only the
    // first step sees an empty optional; the later ones dereference their input unchecked because
    // a previous result always exists by then.
    std::vector<Step> steps{
        [&](const std::optional<int>& in) {
            log.push_back(in ? "first got a value" : "first called without arguments");
            return slow.promise();
        },
        [&](const std::optional<int>& in) {
            log.push_back("second got " + std::to_string(*in));
            return Promise<int>::resolved(*in * 10);
        },
        [&](const std::optional<int>& in) {
            log.push_back("third got " + std::to_string(*in));
            return Promise<int>::resolved(*in + 1);
        },
    };
    auto result = serialChain(steps);
    // The first step is called at once, the others only after it resolved.
    EXPECT_EQ(log, std::vector<std::string>{"first called without arguments"});
    // Draining while slow is still pending must start nothing new, so the log stays at one entry.
    loop.drain();
    EXPECT_EQ(log.size(), 1u);
    // The 4 reaches the second step, which returns 4 * 10 = 40; the third logs 40 and returns 41,
    // the chain's own result.
    slow.resolve(4);
    loop.drain();
    EXPECT_EQ(log, (std::vector<std::string>{"first called without arguments", "second got 4", "third got 40"}));
    ASSERT_TRUE(result.isFulfilled());
    EXPECT_EQ(result.value(), 41);
}

TEST_F(SerialChainTest, AFailureEndsTheChainAndLaterStepsAreNotCalled) {
    // The middle step throws directly instead of returning a rejected promise. The chain has to
    // turn that into a rejection that keeps both the message and code 42.
    std::vector<Step> steps{
        [&](const std::optional<int>&) { return Promise<int>::resolved(1); },
        [&](const std::optional<int>&) -> Promise<int> { throw Error("broken", 42); },
        [&](const std::optional<int>&) {
            log.push_back("must not run");
            return Promise<int>::resolved(3);
        },
    };
    auto result = serialChain(steps);
    loop.drain();
    ASSERT_TRUE(result.isRejected());
    EXPECT_EQ(result.error().message(), "broken");
    EXPECT_EQ(result.error().code(), 42);
    EXPECT_TRUE(log.empty());
}

TEST_F(SerialChainTest, OneStepResolvesWithItsResultAndNoStepsWithNothing) {
    auto one = serialChain(std::vector<Step>{[](const std::optional<int>&) { return Promise<int>::resolved(7); }});
    // A chain without steps still fulfils, with an empty optional, since there is no last result
    // to hand on.
    auto none = serialChain(std::vector<Step>{});
    loop.drain();
    EXPECT_EQ(one.value(), 7);
    ASSERT_TRUE(none.isFulfilled());
    EXPECT_FALSE(none.value().has_value());
}

TEST_F(SerialChainTest, VoidStepsRunOneAfterAnother) {
    Deferred<void> first;
    // Here the failure arrives as a rejected promise, not a throw, and it must stop "c" just the
    // same.
    auto result = serialChain(std::vector<std::function<Promise<void>()>>{
        [&] {
            log.push_back("a");
            return first.promise();
        },
        [&] {
            log.push_back("b");
            return Promise<void>::rejected(Error("b failed"));
        },
        [&] {
            log.push_back("c");
            return Promise<void>::resolved();
        }});
    loop.drain();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    first.resolve();
    loop.drain();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(result.isRejected());
    // An empty void chain is fulfilled on return, without a drain.
    EXPECT_TRUE(serialChain(std::vector<std::function<Promise<void>()>>{}).isFulfilled());
}

TEST_F(SerialChainTest, WaitScreenUpdateResolvesAfterAZeroDelayTimerNotInTheSameTurn) {
    bool resolved = false;
    waitScreenUpdate().then([&] { resolved = true; });
    loop.drain();  // later-turn callbacks alone do not run timers
    EXPECT_FALSE(resolved);
    // Advancing by 0 moves no time but fires timers that are already due.
    loop.advance(0);
    EXPECT_TRUE(resolved);
}

}  // namespace
