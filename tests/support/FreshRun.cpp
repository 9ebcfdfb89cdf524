/*
 * Each object owns at most one application context, and a static slot holds the running test's
 * object, which endCurrentRun consults to choose between renewing that run and merely ending the
 * context.
 */
#include "support/FreshRun.h"

#include <stdexcept>

#include "core/ApplicationContext.h"
#include "core/RunContext.h"

namespace testsupport {

namespace {
std::unique_ptr<FreshRun>& testRun() {
    static std::unique_ptr<FreshRun> run;
    return run;
}
}  // namespace

FreshRun::FreshRun() { renew(); }

FreshRun::~FreshRun() { end(); }

rabbit::ApplicationContext& FreshRun::context() {
    if (!context_) throw std::logic_error("[FreshRun] the run has ended");
    return *context_;
}

void FreshRun::end() { context_.reset(); }

void FreshRun::renew() {
    // The old context is destroyed before its successor is constructed; assigning over it alone
    // would let both exist for a moment.
    end();
    context_ = std::make_unique<rabbit::ApplicationContext>();
    rabbit::RunContext::setUpStates(*context_);
}

void FreshRun::endCurrentRun() {
    if (!rabbit::ApplicationContext::exists()) return;
    auto& current = rabbit::ApplicationContext::current();
    // ended() comes before context(), which throws on an ended run.
    if (FreshRun* run = ofTest(); run && !run->ended() && &run->context() == &current)
        run->renew();
    else
        current.end();
}

FreshRun* FreshRun::ofTest() { return testRun().get(); }

void FreshRun::beginTest() { testRun() = std::make_unique<FreshRun>(); }

void FreshRun::endTest() { testRun().reset(); }

}  // namespace testsupport
