// DirtBehavior: the mud step: a rabbit standing on it jumps at a reduced launch speed until it
// leaves the step.
#pragma once

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class DirtBehavior : public StepBehaviorBase {
public:
    static constexpr const char* PICTURE = "OBJ_DIRT";
    static constexpr const char* SE_FOOTSTEPS_MUDDIRT = "SE_FOOTSTEPS_MUDDIRT";
    // Launch speed of a jump aimed on mud, against a plain step's.
    static constexpr double MUD_JUMP_RATE = 0.65;

    explicit DirtBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "dirt"; }
    bool isRespawnable() const override { return true; }
    void onInit() override;
    void onViewInit(IStepView& view) override;
    void onPlayerStand(IPlayer& rabbit) override;
    void onPlayerAway(IPlayer& rabbit) override;

protected:
    std::optional<std::string> defaultLandingSound() const override { return std::string(SE_FOOTSTEPS_MUDDIRT); }
};

}  // namespace rabbit
