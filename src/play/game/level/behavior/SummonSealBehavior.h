// SummonSealBehavior: the summoned seal: unseen until it comes up; its picture and shadow
// change when the rabbit stands on it and when it appears.
#pragma once

#include "game/level/behavior/SummonBehavior.h"

namespace rabbit {

class SummonSealBehavior : public SummonBehavior {
public:
    explicit SummonSealBehavior(StepData& owner) : SummonBehavior(owner) {}

    std::string typeName() const override { return "summonSeal"; }

protected:
    std::optional<std::string> defaultLandingSound() const override { return std::string("SE_FOOTSTEPS_SEAL"); }
    void showPicture(IPicture& picture, double scale) override;
    void showShadow(IPicture& shadowClip) override;
};

}  // namespace rabbit
