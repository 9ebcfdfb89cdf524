// IStepReflex: the reflection of a step's view, drawn into the water surface.
#pragma once

#include "game/actor/ICylinderActor.h"

namespace rabbit {

class IStepReflex : public virtual ICylinderActor {
public:
    // Sets both scales of the graphic.
    virtual void setScale(double v) = 0;
};

}  // namespace rabbit
