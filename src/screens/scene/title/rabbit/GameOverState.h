// GameOverState: the rabbit gone after its third fall, hidden for a while before it comes back.
#pragma once

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class GameOverState : public AnimationState {
public:
    // Frames hidden before the loop back.
    static constexpr int WAIT_COUNT = 240;

    GameOverState();
    void initialize() override;

protected:
    void update_(TitleInputHolder& inputHolder) override;
};

}  // namespace rabbit
