/*
 * Checks the promise helpers that fade views in and out, on a manual clock, so that a test decides
 * how far a fade has run. The fixture's loop drives both promise callbacks and tweens: drain runs
 * the work already due, and advance also moves time. The helpers take seconds, advance takes
 * milliseconds.
 */
#include <gtest/gtest.h>

#include "platform/display/Quad.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "ui/utils/UIPromiseUtil.h"

using namespace rabbit;

namespace {

struct UIPromiseUtilTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    // Built on the loop, so it has to be declared after it: members are constructed in order and
    // destroyed in reverse.
    platform::FrameTweenClock tweens{loop};
    std::shared_ptr<platform::Quad> a = std::make_shared<platform::Quad>(10, 10);
    std::shared_ptr<platform::Quad> b = std::make_shared<platform::Quad>(10, 10);
};

TEST_F(UIPromiseUtilTest, HideAllFadesEveryViewOutInParallelAndPassesTheChainsValueOn) {
    std::string result;
    platform::Promise<std::string>::resolved("shop")
        .then(UIPromiseUtil::hideAll<std::string>({a, b}, 0.2))
        .then([&](const std::string& v) {
            EXPECT_FALSE(a->visible());
            EXPECT_FALSE(b->visible());
            result = v;
        });
    loop.drain();
    EXPECT_FALSE(a->touchable()) << "untouchable from the start";
    // 100 ms is half of the 0.2 s fade, so alpha lies strictly between 1 and 0.
    loop.advance(100);
    EXPECT_GT(a->alpha(), 0);
    EXPECT_LT(a->alpha(), 1);
    EXPECT_DOUBLE_EQ(a->alpha(), b->alpha());
    EXPECT_TRUE(result.empty());
    // 250 ms in all, past the end at 200 ms.
    loop.advance(150);
    EXPECT_EQ(result, "shop");
    EXPECT_DOUBLE_EQ(a->alpha(), 0);
}

TEST_F(UIPromiseUtilTest, AppearAllShowsTheViewsAndMakesThemTouchableAtTheEnd) {
    UIPromiseUtil::hideAllPromise({a}, 0).done();
    bool done = false;
    UIPromiseUtil::appearAllPromise({a}, 7, 0.1).then([&](int v) {
        EXPECT_EQ(v, 7);
        done = true;
    });
    EXPECT_TRUE(a->visible());
    EXPECT_FALSE(a->touchable());
    loop.advance(50);
    EXPECT_FALSE(a->touchable());
    loop.advance(100);
    EXPECT_TRUE(done);
    EXPECT_TRUE(a->touchable());
    EXPECT_DOUBLE_EQ(a->alpha(), 1);
}

TEST_F(UIPromiseUtilTest, TimeZeroHidesAtOnceButTheChainStillGoesOnLater) {
    bool done = false;
    UIPromiseUtil::hideAllPromise({a}, std::string("x"), 0).then([&](const std::string&) { done = true; });
    EXPECT_FALSE(a->visible());
    EXPECT_DOUBLE_EQ(a->alpha(), 0);
    EXPECT_FALSE(done) << "never in the same turn";
    loop.drain();
    EXPECT_TRUE(done);
}

TEST_F(UIPromiseUtilTest, AViewFreedDuringItsFadeIsLeftAloneAndTheChainEnds) {
    bool done = false;
    UIPromiseUtil::hideAllPromise({a}, 0.2).then([&] { done = true; });
    // Drops the fixture's own reference while the fade has barely begun; the 300 ms below must
    // still end the chain.
    a.reset();
    loop.advance(300);
    EXPECT_TRUE(done);
}

TEST_F(UIPromiseUtilTest, PromiseToFunctionReturnsTheGivenPromise) {
    platform::Deferred<int> d;
    int got = 0;
    platform::Promise<std::string>::resolved("ignored").then(UIPromiseUtil::promiseToFunction(d.promise())).then([&](int v) {
        got = v;
    });
    // The inner promise is still pending, so the chain waits here for the 5.
    loop.drain();
    d.resolve(5);
    loop.drain();
    EXPECT_EQ(got, 5);
}

}  // namespace
