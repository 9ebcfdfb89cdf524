// ICylinderActor: an actor shaped as an upright cylinder on the ground (type "cylinder").
// The actor interfaces derive virtually, so a real actor takes its members from CylinderActor
// and its interface from here without holding two actors in one.
#pragma once

#include "game/actor/IActor.h"

namespace rabbit {

class ICylinderActor : public virtual IActor {
public:
    std::string type() const override { return CYLINDER; }
    virtual double radius() const = 0;
    virtual void setRadius(double v) = 0;
    virtual double height() const = 0;
    virtual void setHeight(double v) = 0;
};

}  // namespace rabbit
