// ReelCommonEffectAnimation: a sequence of the common effect timeline (the sleeping marks).
#pragma once

#include "assets/GameAssets.h"
#include "game/actor/effect/animation/ReelEffectAnimation.h"

namespace rabbit {

class ReelCommonEffectAnimation : public ReelEffectAnimation {
public:
    static constexpr const char* TIMELINE = GameAssets::COMMON_EFFECT_ANIMATION;
    ReelCommonEffectAnimation() : ReelEffectAnimation(TIMELINE) {}
};

}  // namespace rabbit
