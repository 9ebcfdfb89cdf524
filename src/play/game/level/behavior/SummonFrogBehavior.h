// SummonFrogBehavior: the summoned frog: unseen until it comes up, it blinks while nobody
// stands on it and shuts its eyes under the rabbit.
#pragma once

#include <cstdint>

#include "game/level/behavior/SummonBehavior.h"

namespace rabbit {

class SummonFrogBehavior : public SummonBehavior {
public:
    // The blink, in view updates: half shut, shut, half open, then open again at CYCLE.
    static constexpr std::int32_t CYCLE = 200;
    static constexpr std::int32_t CYCLE_CLOSE_EYE_HALF = 194;
    static constexpr std::int32_t CYCLE_CLOSE_EYE = 196;
    static constexpr std::int32_t CYCLE_OPEN_EYE_HALF = 198;

    explicit SummonFrogBehavior(StepData& owner) : SummonBehavior(owner) {}

    std::string typeName() const override { return "summonFrog"; }
    void onInit() override;
    std::int32_t blinkCounter() const { return cycleCounter; }

protected:
    std::optional<std::string> defaultLandingSound() const override { return std::string("SE_FOOTSTEPS_FROG"); }
    void showPicture(IPicture& picture, double scale) override;
    void showShadow(IPicture& shadowClip) override;

private:
    std::int32_t cycleCounter = 0;
};

}  // namespace rabbit
