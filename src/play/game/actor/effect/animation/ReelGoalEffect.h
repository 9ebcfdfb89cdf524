// ReelGoalEffect: the goal ground animation along the goal line after a clear; it stays until the
// play's actors go.
#pragma once

#include "game/actor/Actor.h"
#include "game/actor/effect/animation/ReelGoalEffectAnimation.h"

namespace rabbit {

class ReelGoalEffect : public Actor {
public:
    ReelGoalEffect() = default;

    void initialize() override;
    // The outer clip never moves; its parts run on the player's clock.
    void main() override {}

    const ReelGoalEffectAnimation& animation() const { return animation_; }

private:
    ReelGoalEffectAnimation animation_;
};

}  // namespace rabbit
