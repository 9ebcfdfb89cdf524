#include "support/FreshRun.h"

#include <stdexcept>

#include "core/ApplicationContext.h"

namespace testsupport {

namespace {
std::unique_ptr<FreshRun>& testRun() {
    static std::unique_ptr<FreshRun> run;
    return run;
}
}  // namespace

FreshRun::FreshRun() : context_(std::make_unique<rabbit::ApplicationContext>()) {}

FreshRun::~FreshRun() { end(); }

rabbit::ApplicationContext& FreshRun::context() {
    if (!context_) throw std::logic_error("[FreshRun] the run has ended");
    return *context_;
}

void FreshRun::end() { context_.reset(); }

FreshRun* FreshRun::ofTest() { return testRun().get(); }

void FreshRun::beginTest() { testRun() = std::make_unique<FreshRun>(); }

void FreshRun::endTest() { testRun().reset(); }

}  // namespace testsupport
