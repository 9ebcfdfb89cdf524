// FlashLight: a burst of white light that shrinks and fades out in 50 steps.
#pragma once

#include "game/actor/effect/EffectActor.h"

namespace rabbit {

class FlashLight : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_CIRCLELIGHT";
    static constexpr double DEFAULT_SCALE = 50;
    static constexpr int LIFE = 50;

    explicit FlashLight(double scale = DEFAULT_SCALE) : scale_(scale) {}

    void initialize() override;
    void main() override;

private:
    double scale_;
};

}  // namespace rabbit
