// BreakableIceBehavior: a breakable step of ice: it cracks and breaks like a breakable step
// and the rabbit slides on it as on ice, but it never becomes a respawn point.
#pragma once

#include "game/level/behavior/BreakableBehavior.h"
#include "game/level/behavior/IceSlide.h"

namespace rabbit {

class BreakableIceBehavior : public BreakableBehavior {
public:
    static constexpr const char* ICE_PICTURE = "OBJ_BREAKICE";
    static constexpr const char* SE_FOOTSTEPS_ICE = "SE_FOOTSTEPS_ICE";
    static constexpr const char* SE_GIMMICK_ICE_BREAKING = "SE_GIMMICK_ICE_BREAKING";
    static constexpr const char* SE_GIMMICK_ICE_BREAK_DOWN = "SE_GIMMICK_ICE_BREAK_DOWN";

    explicit BreakableIceBehavior(StepData& owner) : BreakableBehavior(owner) {}

    std::string typeName() const override { return "breakableIce"; }
    void onPlayerLanding(IPlayer& rabbit) override;
    void onLandedPlayerUpdate(IPlayer& rabbit) override;
    void onPlayerSlippingOut(IPlayer& rabbit) override;
    void onPlayerAway(IPlayer& rabbit) override;

    const IceSlide& slide() const { return slide_; }

protected:
    std::optional<std::string> defaultLandingSound() const override { return std::string(SE_FOOTSTEPS_ICE); }
    std::string pictureBase() const override { return ICE_PICTURE; }
    std::string defaultBreaking() const override { return SE_GIMMICK_ICE_BREAKING; }
    std::string defaultBreakDownSound() const override { return SE_GIMMICK_ICE_BREAK_DOWN; }

private:
    IceSlide slide_;
};

}  // namespace rabbit
