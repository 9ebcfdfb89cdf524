// IceBehavior: an ice step: the rabbit always lands on it, slides on it, and the ice becomes
// its respawn point wherever it leaves it.
#pragma once

#include <memory>

#include "game/level/behavior/IceSlide.h"
#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class IceBehavior : public StepBehaviorBase {
public:
    static constexpr const char* PICTURE = "OBJ_ICESTEP";
    static constexpr const char* SE_FOOTSTEPS_ICE = "SE_FOOTSTEPS_ICE";

    explicit IceBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "ice"; }
    void onInit() override;
    void onViewInit(IStepView& view) override;
    void onPlayerLanding(IPlayer& rabbit) override;
    void onLandedPlayerUpdate(IPlayer& rabbit) override;
    void onPlayerSlippingOut(IPlayer& rabbit) override;
    void onPlayerAway(IPlayer& rabbit) override;

    const IceSlide& slide() const { return slide_; }

protected:
    std::optional<std::string> defaultLandingSound() const override { return std::string(SE_FOOTSTEPS_ICE); }

private:
    IceSlide slide_;
};

}  // namespace rabbit
