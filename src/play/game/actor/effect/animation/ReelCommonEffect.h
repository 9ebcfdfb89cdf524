// ReelCommonEffect: a common timeline effect played once over the play (the marks over a
// sleeping rabbit: "sleep1" to "sleep3").
#pragma once

#include <memory>

#include "game/actor/effect/animation/ReelCommonEffectAnimation.h"
#include "game/actor/effect/animation/ReelEffect.h"

namespace rabbit {

class ReelCommonEffect : public ReelEffect {
public:
    explicit ReelCommonEffect(std::string label, double scale = 1)
        : ReelEffect(std::make_unique<ReelCommonEffectAnimation>(), std::move(label), scale) {}
};

}  // namespace rabbit
