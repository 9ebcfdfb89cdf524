// JumpSmoke: the smoke ring of a take-off (and the small one a splash drop leaves on the water):
// its clip once, two steps a frame.
#pragma once

#include "game/actor/effect/ClipEffect.h"

namespace rabbit {

class JumpSmoke : public ClipEffect {
public:
    static constexpr const char* CLIP = "EFFECT_JUMPSMOKE";
    static constexpr int STEPS_PER_FRAME = 2;

    JumpSmoke() : ClipEffect(CLIP, STEPS_PER_FRAME) {}
};

}  // namespace rabbit
