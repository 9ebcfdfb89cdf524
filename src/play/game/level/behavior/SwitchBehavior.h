// SwitchBehavior: a switch step: the rabbit turns it on for good by standing on it, and the
// flowers of the same link id open once all their switches are on.
#pragma once

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class FlowerBehavior;

class SwitchBehavior : public StepBehaviorBase {
public:
    static constexpr const char* STATE_OFF = "off";
    static constexpr const char* STATE_ON = "on";
    static constexpr const char* PICTURE = "OBJ_SWITCH_STEP";
    static constexpr const char* SE_FOOTSTEPS_SWITCH = "SE_FOOTSTEPS_SWITCH";

    explicit SwitchBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "switch"; }
    void onInit() override;
    void onPlayerStand(IPlayer& rabbit) override;
    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;
    void onStepChangeState(const std::string& state, IStepView& view, IStepReflex& reflection,
                           bool isImmediateChange = false) override;
    void dispose() override;

    // The flower of the same id keeps the switch as one of its own; the switch never reads it.
    void setFlower(FlowerBehavior* value) { flower = value; }
    FlowerBehavior* getFlower() const { return flower; }

protected:
    std::vector<std::string> knownStates() const override { return {STATE_OFF, STATE_ON}; }

private:
    FlowerBehavior* flower = nullptr;
    std::shared_ptr<IPicture> surface_;
};

}  // namespace rabbit
