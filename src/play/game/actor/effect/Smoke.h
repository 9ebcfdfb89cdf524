// Smoke: a landing puff over the play that slides out with its speed, slowing and shrinking.
#pragma once

#include "game/actor/effect/EffectActor.h"

namespace rabbit {

class Smoke : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_SMOKE";
    static constexpr int LIFE = 60;

    double vx = 0, vy = 0;

    void initialize() override;
    void main() override;
};

}  // namespace rabbit
