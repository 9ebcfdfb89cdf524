// Stage: the root of a display tree. Its size is the tree's viewport in pixels; touches that hit
// nothing else hit the stage.
#pragma once

#include "platform/display/DisplayObjectContainer.h"

namespace platform {

class Stage : public DisplayObjectContainer {
public:
    Stage(double width, double height, unsigned color = 0x000000);

    double stageWidth() const { return width_; }
    double stageHeight() const { return height_; }
    void setStageSize(double width, double height);
    // The colour a tree that owns its back buffer clears to.
    unsigned color() const { return color_; }
    void setColor(unsigned rgb) { color_ = rgb; }
    // The camera of 3D sprites: field of view across the stage (radians) and the distance from
    // the camera to the stage plane that follows from it.
    double fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(double radians) { fieldOfView_ = radians; }
    double focalLength() const;

    DisplayObject* hitTest(const Point& localPoint, bool forTouch = true) override;

private:
    double width_;
    double height_;
    unsigned color_;
    double fieldOfView_ = 1.0;
};

}  // namespace platform
