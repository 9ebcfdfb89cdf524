// ShockWave: a ring that spreads fast and fades out in ten steps (take-off, bounce, warp, ice).
#pragma once

#include "game/actor/effect/EffectActor.h"

namespace rabbit {

class ShockWave : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_SHOCKWAVE";
    static constexpr int LIFE = 10;

    // The ring's first scale and its first growth per step.
    double scale = 1;
    double spread = 0.4;

    void initialize() override;
    void main() override;
};

}  // namespace rabbit
