// StarParticle: one of the four stars thrown out when the rabbit starts a warp.
#pragma once

#include "game/actor/effect/EffectActor.h"

namespace rabbit {

class StarParticle : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_STAR";
    static constexpr int LIFE = 12;

    double vx = 0, vy = 0;

    void initialize() override;
    void main() override;
};

}  // namespace rabbit
