// The tests' main: Google Test's, with a fresh run (application context) for every test, made
// before the test's fixture and ended after it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/FreshRun.h"

namespace {

class FreshRunPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { testsupport::FreshRun::beginTest(); }
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::FreshRun::endTest(); }
};

}  // namespace

int main(int argc, char** argv) {
    // The software GL driver draws on one thread here: the suite already runs a binary per core,
    // and LeakSanitizer's exit check has to stop every thread of the process, which went wrong
    // now and then while the driver's pool of workers was still running. Set by hand to try
    // another number; the game processes the end-to-end tests start inherit it.
    setenv("LP_NUM_THREADS", "0", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRunPerTest);
    return RUN_ALL_TESTS();
}
