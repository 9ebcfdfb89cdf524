// SplashParticle: a drop of water thrown up from a splash; it flies on its direction, falls back
// and leaves a small smoke where it meets the water.
#pragma once

#include "game/actor/effect/EffectActor.h"

namespace rabbit {

class SplashParticle : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_PIXELLIGHT";
    static constexpr double GRAVITY = 0.2;
    // The smoke left on the water is this small.
    static constexpr double LANDING_SMOKE_SCALE = 0.2;

    // Direction in 256ths of a turn, ground speed per step, rise per step (negative is up).
    double dir = 0, speed = 0, vz = 0;

    void initialize() override;
    void main() override;
};

}  // namespace rabbit
