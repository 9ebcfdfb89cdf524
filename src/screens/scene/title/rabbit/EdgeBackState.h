// EdgeBackState: the landing on the main step's back edge.
#pragma once

#include "scene/title/rabbit/EdgeState.h"

namespace rabbit {

class EdgeBackState : public EdgeState {
public:
    static constexpr int MOVE_START_FRAME = 57;
    static constexpr int MOVE_FRAME_LENGTH = 16;
    EdgeBackState();
};

}  // namespace rabbit
