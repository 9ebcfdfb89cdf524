#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"

using namespace platform;

namespace {

struct EventLoopTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::vector<std::string> log;
};

TEST_F(EventLoopTest, TimersFramesAndLaterTurnsRunInADeterministicOrder) {
    loop.setFrameRate(10);  // a frame every 100 ms
    loop.setTimeout(250, [&] { log.push_back("t250@" + std::to_string(int(loop.now()))); });
    loop.setTimeout(100, [&] {
        log.push_back("t100");
        loop.post([&] { log.push_back("turn after t100"); });
    });
    auto iv = loop.setInterval(120, [&] { log.push_back("iv@" + std::to_string(int(loop.now()))); });
    loop.addFrameListener([&] { log.push_back("frame@" + std::to_string(int(loop.now()))); });
    loop.advance(260);
    loop.clearTimer(iv);
    loop.advance(200);
    std::vector<std::string> expected{"t100", "turn after t100", "frame@100", "iv@120", "frame@200",
                                      "iv@240", "t250@250", "frame@300", "frame@400"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(loop.now(), 460);
}

TEST_F(EventLoopTest, FrameListenersRunByPriorityWhateverTheOrderOfAdding) {
    loop.addFrameListener([&] { log.push_back("render"); }, -1);
    loop.addFrameListener([&] { log.push_back("scene A"); });
    loop.addFrameListener([&] { log.push_back("early"); }, 5);
    loop.addFrameListener([&] { log.push_back("scene B"); });
    loop.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "scene A", "scene B", "render"}));
}

TEST_F(EventLoopTest, FrameRateZeroStopsFramesAndSixtyRestartsThem) {
    int frames = 0;
    auto id = loop.addFrameListener([&] { ++frames; });
    loop.advance(1000);
    EXPECT_EQ(frames, 60);
    loop.setFrameRate(0);
    loop.advance(1000);
    EXPECT_EQ(frames, 60);
    loop.setFrameRate(60);
    loop.advance(1000);
    EXPECT_EQ(frames, 120);
    loop.removeFrameListener(id);
    loop.advance(100);
    EXPECT_EQ(frames, 120);
}

TEST_F(EventLoopTest, ListenerRemovedDuringAFrameIsNotCalled) {
    EventLoop::FrameListenerId second = 0;
    loop.addFrameListener([&] {
        log.push_back("first");
        loop.removeFrameListener(second);
    });
    second = loop.addFrameListener([&] { log.push_back("second"); });
    loop.advanceFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first"}));
}

TEST_F(EventLoopTest, ExceptionsInCallbacksBecomeUncaughtErrorNotices) {
    std::vector<std::string> errors;
    loop.addEventListener(RuntimeEvents::UNCAUGHT_ERROR, [&](Event& e) {
        errors.push_back(e.dataAs<Error>()->message());
        e.preventDefault();
    });
    loop.post([] { throw std::runtime_error("from a turn"); });
    loop.setTimeout(5, [] { throw Error("from a timer", 7); });
    loop.advance(10);
    EXPECT_EQ(errors, (std::vector<std::string>{"from a turn", "from a timer"}));
}

TEST_F(EventLoopTest, RuntimeNoticesCarryTheirPayloads) {
    std::string invoked;
    int backs = 0;
    loop.addEventListener(RuntimeEvents::INVOKE, [&](Event& e) {
        auto* d = e.dataAs<RuntimeEvents::InvokeData>();
        invoked = d->reason + " " + d->arguments.at(0);
    });
    loop.addEventListener(RuntimeEvents::BACK_KEY, [&](Event&) { ++backs; });
    loop.notifyInvoke(RuntimeEvents::OPEN_URL, {"zembrola://verify?oauth_verifier=x"});
    loop.notifyBackKey();
    EXPECT_EQ(invoked, "openUrl zembrola://verify?oauth_verifier=x");
    EXPECT_EQ(backs, 1);
}

TEST(EventDispatcherTest, AddAndRemoveDuringDispatchAndKeyedListenersCountOnce) {
    EventDispatcher d;
    std::vector<std::string> log;
    int key = 0;
    d.addEventListener("x", &key, [&](Event&) { log.push_back("keyed"); });
    d.addEventListener("x", &key, [&](Event&) { log.push_back("keyed again"); });
    EventDispatcher::ListenerId late = 0;
    d.addEventListener("x", [&](Event&) {
        log.push_back("adder");
        late = d.addEventListener("x", [&](Event&) { log.push_back("late"); });
    });
    d.dispatchEventWith("x");
    EXPECT_EQ(log, (std::vector<std::string>{"keyed", "adder"}));
    d.removeEventListener(late);
    d.removeEventListener("x", &key);
    log.clear();
    d.dispatchEventWith("x");
    EXPECT_EQ(log, (std::vector<std::string>{"adder"}));
}

}  // namespace
