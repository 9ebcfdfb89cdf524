// DefaultStepBehavior: a step of a listed type that keeps every default of the step contract
// and takes its configured height at construction, so its rectangles are sized.
#pragma once

#include <string>

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class DefaultStepBehavior : public StepBehaviorBase {
public:
    DefaultStepBehavior(StepData& owner, std::string typeName) : StepBehaviorBase(owner), typeName_(std::move(typeName)) {}

    std::string typeName() const override { return typeName_; }
    void onInit() override;

private:
    std::string typeName_;
};

}  // namespace rabbit
