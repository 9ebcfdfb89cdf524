// BalloonSmoke: the puff a floating balloon rabbit blows towards a tap: it slows, grows and fades
// out in 20 steps.
#pragma once

#include "game/actor/effect/EffectActor.h"

namespace rabbit {

class BalloonSmoke : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_SMOKE";

    BalloonSmoke();

    double vx = 0, vy = 0;

    void initialize() override;
    void main() override;
};

}  // namespace rabbit
