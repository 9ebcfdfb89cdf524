// WaterImpact: a splash where something hits the water: its clip once, four steps a frame, kept
// out of any step it was dropped on (pushed to the step's rim).
#pragma once

#include "game/actor/effect/ClipEffect.h"

namespace rabbit {

class WaterImpact : public ClipEffect {
public:
    static constexpr const char* CLIP = "EFFECT_WATERIMPACT";
    static constexpr int STEPS_PER_FRAME = 4;

    WaterImpact() : ClipEffect(CLIP, STEPS_PER_FRAME) {}

    void main() override;

private:
    void pushOutOfStep();
};

}  // namespace rabbit
