// FreshRun: a run of its own for a test or a bench: a new application context with the run's
// states set up in the run's order (RunContext, without the platform services), current while
// the object lives and ended (newest state first) when it goes. The tests' main gives every test
// one, so no test sees what an earlier one left in the run's front ends, and none resets them.
#pragma once

#include <memory>

namespace rabbit {
class ApplicationContext;
}

namespace testsupport {

class FreshRun {
public:
    FreshRun();
    ~FreshRun();
    FreshRun(const FreshRun&) = delete;
    FreshRun& operator=(const FreshRun&) = delete;

    // The run's context; throws once the run has ended.
    rabbit::ApplicationContext& context();
    // Ends the run before the object goes (a test of what happens once no run exists).
    void end();
    bool ended() const { return !context_; }
    // Ends the run and starts a fresh one in its place.
    void renew();

    // Ends the current run while the loop it used still exists (a program fixture's end): the
    // test's fresh run is renewed for what the test still does; a context of the test's own is
    // ended and left to its owner.
    static void endCurrentRun();

    // The run the tests' main gave the running test; null between tests.
    static FreshRun* ofTest();
    // For the tests' main: a fresh run for the next test, and its end.
    static void beginTest();
    static void endTest();

private:
    std::unique_ptr<rabbit::ApplicationContext> context_;
};

}  // namespace testsupport
