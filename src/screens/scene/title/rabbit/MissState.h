// MissState: the rabbit fallen into the water: the splash, then back on the step, or the game
// over at the third fall.
#pragma once

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class MissState : public AnimationState {
public:
    // The fall that ends the game.
    static constexpr int GAME_OVER_COUNT = 3;

    MissState();
    void initialize() override;
    void view_sequenceEndHandler() override;
};

}  // namespace rabbit
