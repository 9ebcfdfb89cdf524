// PurpleSmoke: a puff of purple smoke that drifts with its speeds, slows, sinks back, shrinks and
// fades; the smoke rings of breaking steps, returning items and opening flowers are made of it.
#pragma once

#include "game/actor/effect/EffectActor.h"

namespace rabbit {

class PurpleSmoke : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_PURPLESMOKE";
    // The puff lasts this many steps and starts fading after FADE_FROM.
    static constexpr int LIFE = 140;
    static constexpr int FADE_FROM = 30;

    PurpleSmoke() { height_ = 10; }

    double vx = 0, vy = 0, vz = 0;

    void initialize() override;
    void main() override;
};

}  // namespace rabbit
