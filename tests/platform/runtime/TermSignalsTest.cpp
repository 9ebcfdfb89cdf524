#include "platform/runtime/TermSignals.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/runtime/EventLoop.h"

using platform::EventLoop;
using platform::TermSignals;

namespace {

// A termination ends run() as a closed window does; the signal's old disposition comes back.
TEST(TermSignalsTest, ATerminationOrHangUpQuitsTheLoopOnItsNextTurn) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        EventLoop loop(EventLoop::ClockMode::Real);
        bool ranOn = false;
        {
            TermSignals signals(loop);
            loop.post([signal] { std::raise(signal); });
            // Had the signal not ended the run, this would, long after; the test then fails.
            loop.setTimeout(EventLoop::REAL_WAIT_LIMIT_MS, [&] {
                ranOn = true;
                loop.quit();
            });
            loop.run();
            EXPECT_FALSE(ranOn);
            EXPECT_EQ(signals.received(), signal);
            EXPECT_FALSE(loop.exitCode().has_value()) << "a clean end, status 0";
        }
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

}  // namespace
