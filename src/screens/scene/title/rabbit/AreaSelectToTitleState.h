// AreaSelectToTitleState: the rabbit going back to the title step as the scene slides to the title.
#pragma once

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class AreaSelectToTitleState : public AnimationState {
public:
    AreaSelectToTitleState();
    void initialize() override;
    void view_sequenceEndHandler() override;
};

}  // namespace rabbit
