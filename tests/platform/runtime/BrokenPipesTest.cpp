#include "platform/runtime/BrokenPipes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

// Writes to a pipe whose reader is gone; ends the (death-test) child with 0 when the write failed
// with EPIPE and the process lived on.
[[noreturn]] void writeToAClosedPipe() {
    int fds[2];
    if (::pipe(fds) != 0) std::_Exit(2);
    ::close(fds[0]);
    const char byte = 'x';
    const bool epipe = ::write(fds[1], &byte, 1) < 0 && errno == EPIPE;
    std::_Exit(epipe ? 0 : 1);
}

class BrokenPipesDeathTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(BrokenPipesDeathTest, AWriteToAClosedConnectionEndsTheProcessUnlessIgnored) {
    // What every program faces by default, and why the game ignores the signal at start.
    EXPECT_EXIT(writeToAClosedPipe(), testing::KilledBySignal(SIGPIPE), "");
    EXPECT_EXIT(
        {
            BrokenPipes::ignore();
            writeToAClosedPipe();
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(BrokenPipesDeathTest, ABlockOnAThreadCoversTheThreadsItStarts) {
    EXPECT_EXIT(
        {
            BrokenPipes::blockOnThisThread();
            std::thread([] { writeToAClosedPipe(); }).join();
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
