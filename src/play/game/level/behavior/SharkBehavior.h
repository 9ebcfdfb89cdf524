// SharkBehavior: the marker of a shark: a ghost step that shows nothing and carries no one;
// the shark actor the level puts at its rest position does the hunting.
#pragma once

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class SharkBehavior : public StepBehaviorBase {
public:
    explicit SharkBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "shark"; }
    bool isRespawnable() const override { return false; }
    void onInit() override;
    // No shadow on the water.
    void onReflexInit(IStepReflex&, IStepView&) override {}
};

}  // namespace rabbit
