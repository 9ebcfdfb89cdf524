// PinchGenericMotion: a pinch's motion, which a further pinch does not restart.
#pragma once

#include "scene/title/rabbit/AreaSelectGenericMotion.h"

namespace rabbit {

class PinchGenericMotion : public AreaSelectGenericMotion {
public:
    using AreaSelectGenericMotion::AreaSelectGenericMotion;
    void pinchInHandler() override {}
    void pinchOutHandler() override {}
};

}  // namespace rabbit
