// The real clock: idle waits, intervals that do not catch up, run and quit. The clock's primitives
// are replaced by a scripted clock (its sleep moves its time), so nothing here really sleeps but
// the one case that checks the steady clock itself.
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <vector>

#include "platform/runtime/EventLoop.h"

namespace platform {
namespace {

struct ScriptedClock {
    double now = 1000;  // any start: the loop counts from its own making
    std::vector<double> sleeps;
    EventLoop::RealClock primitives() {
        return {[this] { return now; },
                [this](double ms) {
                    sleeps.push_back(ms);
                    now += ms;
                }};
    }
    double slept() const { return std::accumulate(sleeps.begin(), sleeps.end(), 0.0); }
};

// A source with a transfer in flight for `rounds` waits; records how long each wait was allowed.
struct SlowSource : EventLoop::Source {
    int rounds = 0;
    std::vector<double> waits;
    void poll() override {}
    void wait(double maxMs) override {
        waits.push_back(maxMs);
        if (rounds > 0) --rounds;
    }
    bool busy() const override { return rounds > 0; }
};

class EventLoopRealClock : public testing::Test {
protected:
    ScriptedClock clock;
    EventLoop loop{EventLoop::ClockMode::Real, clock.primitives()};
};

TEST_F(EventLoopRealClock, AnIdleLoopSleepsUntilTheNextDeadlineInBoundedSlices) {
    loop.setFrameRate(0);
    double firedAt = -1;
    loop.setTimeout(120, [&] { firedAt = loop.now(); });
    while (firedAt < 0 && clock.sleeps.size() < 10) loop.runOnce(1000);
    EXPECT_EQ(firedAt, 120);
    // Never past the deadline, never longer than a slice: 50 + 50 + 20.
    EXPECT_EQ(clock.sleeps, (std::vector<double>{EventLoop::MAX_IDLE_SLEEP_MS, EventLoop::MAX_IDLE_SLEEP_MS, 20}));

    // Work that is ready is done without sleeping; maxWaitMs bounds the wait.
    clock.sleeps.clear();
    bool ran = false;
    loop.post([&] { ran = true; });
    loop.runOnce(1000);
    EXPECT_TRUE(ran);
    loop.setTimeout(500, [] {});
    loop.runOnce(5);
    EXPECT_EQ(clock.sleeps, std::vector<double>{5});
}

TEST_F(EventLoopRealClock, ABusySourceIsWaitedOnInsteadOfSleeping) {
    loop.setFrameRate(0);
    SlowSource source;
    source.rounds = 1;
    loop.addSource(&source);
    loop.setTimeout(30, [] {});
    loop.runOnce(1000);
    EXPECT_EQ(source.waits, std::vector<double>{30});
    EXPECT_TRUE(clock.sleeps.empty());
    loop.removeSource(&source);
}

TEST_F(EventLoopRealClock, AClockThatFellBehindRunsEachIntervalAndFrameOnceWithoutCatchingUp) {
    loop.setFrameRate(10);  // a frame every 100 ms
    std::vector<double> ticks;
    int frames = 0;
    loop.setInterval(10, [&] { ticks.push_back(loop.now()); });
    loop.addFrameListener(platform::FramePhase::Scene, [&] { ++frames; });
    clock.now += 1000;  // the program was stalled for a second
    loop.runOnce(0);
    EXPECT_EQ(ticks, std::vector<double>{1000});
    EXPECT_EQ(frames, 1);
    // The next ones count from now, not from when they were first due.
    loop.runOnce(0);
    EXPECT_EQ(ticks.size(), 1u);
    while (ticks.size() < 2) loop.runOnce(1000);
    EXPECT_EQ(ticks.back(), 1010);
    EXPECT_EQ(frames, 1);
}

TEST_F(EventLoopRealClock, RunGoesOnUntilQuitAndCanRunAgain) {
    loop.setFrameRate(20);  // a frame every 50 ms
    int frames = 0;
    loop.addFrameListener(platform::FramePhase::Scene, [&] { ++frames; });
    loop.setTimeout(220, [&] { loop.quit(); });
    loop.run();
    EXPECT_EQ(loop.now(), 220);
    EXPECT_EQ(frames, 4);  // 50, 100, 150, 200
    // quit() is forgotten once run() returned: a second run goes on to its own quit.
    loop.setTimeout(100, [&] { loop.quit(); });
    loop.run();
    EXPECT_EQ(loop.now(), 320);
    EXPECT_EQ(frames, 6);
}

TEST(EventLoopSteadyClock, ATimerFiresAfterItsDelayOnTheWallClock) {
    // The one real wait: a short delay, with a bound far beyond any machine's scheduling jitter.
    EventLoop loop{EventLoop::ClockMode::Real};
    loop.setFrameRate(0);
    const auto start = std::chrono::steady_clock::now();
    loop.setTimeout(20, [&] { loop.quit(); });
    loop.run();
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(loop.now(), 20);
    EXPECT_GE(wall, 20);
    EXPECT_LT(wall, 10000);
}

TEST(EventLoopRealClockPrimitives, BothPrimitivesAreNeeded) {
    EXPECT_THROW(EventLoop(EventLoop::ClockMode::Real, EventLoop::RealClock{nullptr, [](double) {}}),
                 std::invalid_argument);
}

// The manual clock with real sockets: the clock stands still while a source works.
class AdvanceWhenIdle : public testing::Test {
protected:
    EventLoop loop{EventLoop::ClockMode::Manual};
    SlowSource source;
};

TEST_F(AdvanceWhenIdle, ASlowSourceNeverMovesTheClockToItsTimeOut) {
    loop.addSource(&source);
    source.rounds = 5000;  // a very slow handshake: thousands of socket waits
    bool timedOut = false;
    loop.setTimeout(30000, [&] { timedOut = true; });
    EXPECT_TRUE(loop.advanceWhenIdleUntil([&] { return !source.busy(); }));
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(loop.now(), 0);
    loop.removeSource(&source);
}

TEST_F(AdvanceWhenIdle, WithNothingInFlightTheClockJumpsToEachTimerInTurn) {
    loop.setFrameRate(0);
    std::vector<double> fired;
    loop.setTimeout(0, [&] {
        fired.push_back(loop.now());
        loop.setTimeout(500, [&] { fired.push_back(loop.now()); });
    });
    EXPECT_TRUE(loop.advanceWhenIdleUntil([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired, (std::vector<double>{0, 500}));
    EXPECT_EQ(loop.now(), 500);
    // Nothing left that could make it hold: it says so at once instead of hanging.
    EXPECT_FALSE(loop.advanceWhenIdleUntil([] { return false; }));
    EXPECT_THROW(EventLoop(EventLoop::ClockMode::Real).advanceWhenIdleUntil([] { return true; }), std::logic_error);
}

}  // namespace
}  // namespace platform
