// ObservationStartState: the rabbit turning to watch the area menu being dragged.
#pragma once

#include "scene/title/rabbit/AreaSelectBaseState.h"

namespace rabbit {

class ObservationStartState : public AreaSelectBaseState {
public:
    ObservationStartState();
    void initialize() override;
    void view_sequenceEndHandler() override;

protected:
    void areaMenu_touchEndHandler_() override;
};

}  // namespace rabbit
