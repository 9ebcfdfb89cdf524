// LoopBackState: the rabbit off screen, waiting unseen at the title place to re-enter on the side
// of the strip the scene is not showing.
#pragma once

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class LoopBackState : public AnimationState {
public:
    LoopBackState();
    void initialize() override;
    void view_sequenceEndHandler() override;

protected:
    bool taskState_(const std::string& titleSceneKind) override;
};

}  // namespace rabbit
