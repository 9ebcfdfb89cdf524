// RectangularActor: an actor with a rectangle on the ground plane, the second shape the step hit
// tests accept.
#pragma once

#include "game/actor/Actor.h"
#include "game/actor/IRectangularActor.h"

namespace rabbit {

class RectangularActor : public Actor, public virtual IRectangularActor {
public:
    RectangularActor() = default;

    double height() const { return height_; }
    void setHeight(double v) { height_ = v; }
    Rect xyArea() const override { return xyArea_; }
    void setXyArea(Rect r) { xyArea_ = r; }

    std::string type() const override { return RECTANGULAR; }
    // The front (bottom) edge of the area.
    Point getGraphicCriterion() const override { return {x_, y_ + xyArea_.bottom()}; }
    // The area moved to the actor's place. (Its top edge starts the box, as for a cylinder, so
    // the box covers the area rather than lying below it.)
    Rect getXYBounds() const override { return {x_ + xyArea_.left(), y_ + xyArea_.top(), xyArea_.width, xyArea_.height}; }

protected:
    double height_ = 1;
    Rect xyArea_;
};

}  // namespace rabbit
