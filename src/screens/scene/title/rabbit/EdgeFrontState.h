// EdgeFrontState: the landing on the main step's front edge.
#pragma once

#include "scene/title/rabbit/EdgeState.h"

namespace rabbit {

class EdgeFrontState : public EdgeState {
public:
    static constexpr int MOVE_START_FRAME = 57;
    static constexpr int MOVE_FRAME_LENGTH = 16;
    EdgeFrontState();
};

}  // namespace rabbit
