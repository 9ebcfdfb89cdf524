// ReelGimickEffect: a stage timeline effect played once (the landing and opening effects a step's
// configuration names).
#pragma once

#include <memory>

#include "game/actor/effect/animation/ReelEffect.h"
#include "game/actor/effect/animation/ReelGimickEffectAnimation.h"

namespace rabbit {

class ReelGimickEffect : public ReelEffect {
public:
    explicit ReelGimickEffect(std::string label, double scale = 1)
        : ReelEffect(std::make_unique<ReelGimickEffectAnimation>(), std::move(label), scale) {}
};

}  // namespace rabbit
