// ISpotlight: the darkness overlay of a dark level and the lights cut into it.
#pragma once

#include "game/actor/IActor.h"

namespace rabbit {

class ISpotlight : public virtual IActor {
public:
    // A light at a world point, of that scale, fading in over the seconds given.
    virtual void addLight(double x, double y, double scale, double fadeInSeconds) = 0;
    // A light that follows the target at an offset; it goes with its target.
    virtual void addLightOnActor(IActor& target, double offsetX, double offsetY, double scaleX, double scaleY,
                                 double fadeInSeconds) = 0;
};

}  // namespace rabbit
