// IBackgroundWater: the water surface of a play, as the game body feeds it: dips and drops, the
// skate item's ice, and the surface drawn with the water layer's reflections once per frame.
#pragma once

#include "game/actor/IActor.h"

namespace platform {
class Sprite;
}

namespace rabbit {

class IBackgroundWater : public virtual IActor {
public:
    // A dip of the surface at a world position with the ellipse's full width and height.
    virtual void addDip(double x, double y, double width, double height) = 0;
    // A drop into the surface (a miss, a splash).
    virtual void addDrop(double x, double y, double width, double height) = 0;
    virtual void freeze() = 0;
    virtual void defreeze() = 0;
    // Draws the surface with the reflections of the water layer.
    virtual void drawSurface(platform::Sprite& waterLayer) = 0;
};

}  // namespace rabbit
