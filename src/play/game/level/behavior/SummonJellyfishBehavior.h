// SummonJellyfishBehavior: the summoned jellyfish: seen faint and small under the water before
// it comes up, its shadow only once it has.
#pragma once

#include "game/level/behavior/SummonBehavior.h"

namespace rabbit {

class SummonJellyfishBehavior : public SummonBehavior {
public:
    // Scale and opacity of the jellyfish while it is still under the water.
    static constexpr double HIDDEN_RATIO = 0.6;

    explicit SummonJellyfishBehavior(StepData& owner) : SummonBehavior(owner) {}

    std::string typeName() const override { return "summonJellyfish"; }

protected:
    std::optional<std::string> defaultLandingSound() const override {
        return std::string("SE_FOOTSTEPS_JELLYFISH");
    }
    void showPicture(IPicture& picture, double scale) override;
    void showShadow(IPicture& shadowClip) override;
};

}  // namespace rabbit
