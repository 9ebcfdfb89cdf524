// WarpParticle: a glowing puff shed by the warping rabbit; it falls, grows and fades out.
#pragma once

#include "game/actor/effect/EffectActor.h"

namespace rabbit {

class WarpParticle : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_PURPLESMOKE";

    double vx = 0, vy = 0;
    // Added to vy every step.
    double ay = 0.4;

    void initialize() override;
    void main() override;
};

}  // namespace rabbit
