#include <gtest/gtest.h>

#include "platform/runtime/EventLoop.h"

using platform::EventLoop;

namespace {

TEST(ApplicationExitTest, ExitEndsTheRunningLoopAfterTheCurrentTurnWithTheCode) {
    EventLoop loop(EventLoop::ClockMode::Real);
    int after = 0;
    loop.post([&] {
        loop.exit(3);
        loop.post([&] { ++after; });  // a later turn of the same pass still runs
    });
    loop.setTimeout(60000, [&] { ADD_FAILURE() << "the loop went on after exit"; });
    EXPECT_FALSE(loop.exitCode().has_value());
    loop.run();
    ASSERT_TRUE(loop.exitCode().has_value());
    EXPECT_EQ(*loop.exitCode(), 3);
    EXPECT_EQ(after, 1);
}

TEST(ApplicationExitTest, TheFirstCodeDecidesAndALaterRunReturnsAtOnce) {
    EventLoop loop(EventLoop::ClockMode::Manual);
    loop.exit(0);
    loop.exit(7);
    EXPECT_EQ(loop.exitCode(), 0);
    bool ran = false;
    loop.setTimeout(60000, [&] { ran = true; });
    loop.run();  // an application that is ending does not start running again
    EXPECT_FALSE(ran);
    EXPECT_EQ(loop.exitCode(), 0);
}

}  // namespace
