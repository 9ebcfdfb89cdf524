// StepReflex: the reflection of one step's view in the water: drawn into the water surface, built
// and placed by the step's behaviour.
#pragma once

#include "game/actor/CylinderActor.h"
#include "game/actor/IStepReflex.h"

namespace rabbit {

class IStepView;

class StepReflex : public CylinderActor, public IStepReflex {
public:
    explicit StepReflex(IStepView& parent) : parent_(&parent) {}

    void initialize() override;
    void main() override;
    void setScale(double v) override;

private:
    IStepView* parent_;
};

}  // namespace rabbit
