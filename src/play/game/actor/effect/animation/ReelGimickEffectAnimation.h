// ReelGimickEffectAnimation: a sequence of the stage effect timeline (landing and opening effects
// that the step configuration names).
#pragma once

#include "assets/GameAssets.h"
#include "game/actor/effect/animation/ReelEffectAnimation.h"

namespace rabbit {

class ReelGimickEffectAnimation : public ReelEffectAnimation {
public:
    static constexpr const char* TIMELINE = GameAssets::STAGE_EFFECT_ANIMATION;
    ReelGimickEffectAnimation() : ReelEffectAnimation(TIMELINE) {}
};

}  // namespace rabbit
