// FreezeImpact: the ring of frost that spreads over the water from the rabbit when the ice
// begins, drawn into the water's reflection; 200 steps.
#pragma once

#include "game/actor/effect/EffectActor.h"

namespace rabbit {

class FreezeImpact : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_SMOKE";
    static constexpr int LIFE = 200;

    void initialize() override;
    void main() override;
};

}  // namespace rabbit
