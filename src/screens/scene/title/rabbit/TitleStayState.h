// TitleStayState: the rabbit standing on the title step; a title tap makes it smile, a long stay
// sends it to sleep.
#pragma once

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class TitleStayState : public AnimationState {
public:
    TitleStayState();
    void initialize() override;
    void view_sequenceEndHandler() override;
    void titleTapHandler() override;
};

}  // namespace rabbit
