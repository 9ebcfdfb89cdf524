// The trim after a burst of work: one per burst, once the loop has been quiet for the settle
// time, and a request after a trim or on a new loop is not lost.
#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/MemoryTrim.h"

using namespace platform;

namespace {

TEST(MemoryTrimTest, ABurstOfRequestsTrimsOnceWhenTheLoopHasBeenQuietForTheSettleTime) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    const auto before = MemoryTrim::count();
    MemoryTrim::request();
    MemoryTrim::request();
    loop.advance(MemoryTrim::SETTLE_MS * 0.6);
    // A request later in the burst puts the trim off until the burst is over.
    MemoryTrim::request();
    loop.advance(MemoryTrim::SETTLE_MS * 0.6);
    EXPECT_EQ(MemoryTrim::count(), before) << "still inside the settle time of the last request";
    loop.advance(MemoryTrim::SETTLE_MS * 0.5);
    EXPECT_EQ(MemoryTrim::count(), before + 1);
    loop.advance(MemoryTrim::SETTLE_MS * 4);
    EXPECT_EQ(MemoryTrim::count(), before + 1) << "one trim for the burst, none repeated";

    // The next burst trims again.
    MemoryTrim::request();
    loop.advance(MemoryTrim::SETTLE_MS);
    EXPECT_EQ(MemoryTrim::count(), before + 2);
}

TEST(MemoryTrimTest, ALoopThatGoesWithATrimPendingDoesNotStopTheNextLoopsTrims) {
    const auto before = MemoryTrim::count();
    {
        EventLoop gone{EventLoop::ClockMode::Manual};
        MemoryTrim::request();
    }
    EXPECT_EQ(MemoryTrim::count(), before);
    auto next = std::make_unique<EventLoop>(EventLoop::ClockMode::Manual);
    MemoryTrim::request();
    next->advance(MemoryTrim::SETTLE_MS);
    EXPECT_EQ(MemoryTrim::count(), before + 1);
}

TEST(MemoryTrimTest, WithoutALoopARequestTrimsAtOnce) {
    if (EventLoop::currentOrNull()) GTEST_SKIP() << "the test main keeps a loop current";
    const auto before = MemoryTrim::count();
    MemoryTrim::request();
    EXPECT_EQ(MemoryTrim::count(), before + 1);
}

}  // namespace
