// CloudBehavior: the cloud the rabbit's cloud item makes under it: it floats above the water,
// wobbles around its floating height, is never a respawn point and lands silently.
#pragma once

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class CloudBehavior : public StepBehaviorBase {
public:
    // Radius of the cloud picture at scale 1.
    static constexpr double ASSET_RADIUS = 56.25;
    // How high above the water the cloud floats (z is negative upward).
    static constexpr double FLOAT_Z = -15;
    static constexpr const char* PICTURE = "EFFECT_TSUKIMI";

    explicit CloudBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "cloud"; }
    bool isRespawnable() const override { return false; }
    void onInit() override;
    void onViewInit(IStepView& view) override;

protected:
    // Settles around the floating height whatever base height the caller gives.
    void wobble(double swayRatio, double baseZ) override;
    std::optional<std::string> defaultLandingSound() const override { return std::nullopt; }
};

}  // namespace rabbit
