// StartBehavior: the start step, where the rabbit begins and respawns while it has no other
// respawn point: a small fixed disc that never wobbles and plays no landing sound.
#pragma once

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class StartBehavior : public StepBehaviorBase {
public:
    static constexpr double START_RADIUS = 20;
    static constexpr const char* PICTURE = "OBJ_START";

    explicit StartBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "begin"; }
    bool isCausingWave() const override { return false; }
    void onInit() override;
    void onViewInit(IStepView& view) override;
    void onPlayerStand(IPlayer& rabbit) override;

protected:
    void wobble(double, double) override {}
    std::optional<std::string> defaultLandingSound() const override { return std::nullopt; }
};

}  // namespace rabbit
