// DropState: the rabbit let go from the grip, falling with the speed it left the finger at.
#pragma once

#include "scene/title/rabbit/DropBaseState.h"

namespace rabbit {

class DropState : public DropBaseState {
public:
    DropState(double vx, double vy);
    void initialize() override;
    void view_sequenceEndHandler() override;
};

}  // namespace rabbit
