// Sprite3D: a container turned and moved in 3D, seen in perspective from a camera in front of
// the stage's centre (the stage's field of view). rotation is the turn about the z axis. Hit
// tests and bounds treat it as flat (ignoring the x and y turns and z).
#pragma once

#include <array>

#include "platform/display/Sprite.h"

namespace platform {

class Sprite3D : public Sprite {
public:
    double z() const { return z_; }
    void setZ(double v) { z_ = v; }
    double rotationX() const { return rotationX_; }
    void setRotationX(double radians) { rotationX_ = radians; }
    double rotationY() const { return rotationY_; }
    void setRotationY(double radians) { rotationY_ = radians; }
    double rotationZ() const { return rotation(); }
    void setRotationZ(double radians) { setRotation(radians); }
    double scaleZ() const { return scaleZ_; }
    void setScaleZ(double v) { scaleZ_ = v; }
    double pivotZ() const { return pivotZ_; }
    void setPivotZ(double v) { pivotZ_ = v; }
    // Whether nothing of it leaves the plane (then it draws like a Sprite).
    bool isFlat() const { return z_ == 0 && rotationX_ == 0 && rotationY_ == 0 && pivotZ_ == 0; }
    // The 3D transform into the parent's space (column-major 4 × 4).
    std::array<float, 16> transformationMatrix3D() const;

    void render(Painter& painter) override;

private:
    double z_ = 0, rotationX_ = 0, rotationY_ = 0, scaleZ_ = 1, pivotZ_ = 0;
};

}  // namespace platform
