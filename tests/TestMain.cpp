// The tests' main: Google Test's, with a fresh run (application context) for every test, made
// before the test's fixture and ended after it.
#include <gtest/gtest.h>

#include "support/FreshRun.h"

namespace {

class FreshRunPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { testsupport::FreshRun::beginTest(); }
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::FreshRun::endTest(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRunPerTest);
    return RUN_ALL_TESTS();
}
