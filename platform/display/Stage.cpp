/*
 * Keeps the size, colour and camera of a display tree's root, and announces size changes with
 * RESIZE.
 */
#include "platform/display/Stage.h"

#include <cmath>

namespace platform {

Stage::Stage(double width, double height, unsigned color) : width_(width), height_(height), color_(color) {}

void Stage::setStageSize(double width, double height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    dispatchEventWith(DisplayEvents::RESIZE);
}

// Half the width over the tangent of half the angle: a wider field of view brings the camera
// closer.
double Stage::focalLength() const { return width_ / (2 * std::tan(fieldOfView_ / 2)); }

DisplayObject* Stage::hitTest(const Point& localPoint, bool forTouch) {
    if (forTouch && (!visible() || !touchable())) return nullptr;
    // The right and bottom edges are outside: at width 800, x = 800 misses.
    if (localPoint.x < 0 || localPoint.y < 0 || localPoint.x >= width_ || localPoint.y >= height_) return nullptr;
    DisplayObject* hit = DisplayObjectContainer::hitTest(localPoint, forTouch);
    return hit ? hit : this;
}

}  // namespace platform
