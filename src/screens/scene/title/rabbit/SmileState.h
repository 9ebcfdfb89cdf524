// SmileState: the rabbit smiling on the title step after a tap, held until the scene moves it.
#pragma once

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class SmileState : public AnimationState {
public:
    SmileState();
    void initialize() override;
    void view_sequenceEndHandler() override;
};

}  // namespace rabbit
