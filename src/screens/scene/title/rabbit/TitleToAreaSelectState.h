// TitleToAreaSelectState: the rabbit arriving on the main step as the scene slides to the area select.
#pragma once

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class TitleToAreaSelectState : public AnimationState {
public:
    TitleToAreaSelectState();
    void initialize() override;
    void view_sequenceEndHandler() override;
};

}  // namespace rabbit
