// ICylinderActor: an actor shaped as an upright cylinder on the ground (type "cylinder").
#pragma once

#include "game/actor/IActor.h"

namespace rabbit {

class ICylinderActor : public IActor {
public:
    std::string type() const override { return CYLINDER; }
    virtual double radius() const = 0;
    virtual void setRadius(double v) = 0;
    virtual double height() const = 0;
    virtual void setHeight(double v) = 0;
};

}  // namespace rabbit
