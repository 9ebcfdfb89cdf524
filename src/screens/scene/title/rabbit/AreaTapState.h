// AreaTapState: the rabbit's joy when an area has been chosen, held while the scene leaves for the map.
#pragma once

#include "scene/title/rabbit/AreaSelectBaseState.h"

namespace rabbit {

class AreaTapState : public AreaSelectBaseState {
public:
    AreaTapState();
    void initialize() override;
    void view_sequenceEndHandler() override;
};

}  // namespace rabbit
