// CylinderActor: an actor shaped as an upright cylinder on the ground plane: the rabbit, the
// aiming guide, step and item views, the shark and most effects.
#pragma once

#include "game/actor/Actor.h"
#include "game/actor/ICylinderActor.h"

namespace rabbit {

class CylinderActor : public Actor, public virtual ICylinderActor {
public:
    double radius() const override { return radius_; }
    void setRadius(double v) override { radius_ = v; }
    double height() const override { return height_; }
    void setHeight(double v) override { height_ = v; }

    std::string type() const override { return CYLINDER; }
    double top() const override { return z_ - height_; }
    // The front edge of the ground ellipse.
    Point getGraphicCriterion() const override { return {x_, y_ + radius_ / COMP}; }
    // The ground ellipse's box.
    Rect getXYBounds() const override { return {x_ - radius_, y_ - radius_ / COMP, 2 * radius_, 2 * radius_ / COMP}; }

protected:
    CylinderActor() = default;

    double radius_ = 0;
    double height_ = 1;
};

}  // namespace rabbit
