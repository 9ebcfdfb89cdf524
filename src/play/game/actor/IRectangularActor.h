// IRectangularActor: an actor with a rectangle on the ground (type "rectangular").
#pragma once

#include "game/actor/IActor.h"
#include "game/level/Rect.h"

namespace rabbit {

class IRectangularActor : public virtual IActor {
public:
    std::string type() const override { return RECTANGULAR; }
    // The rectangle on the ground, relative to nothing: used as it is by the hit tests.
    virtual Rect xyArea() const = 0;
};

}  // namespace rabbit
