/*
 * Works as a damped spring stepped once per update, driven by changes of speed, so steady motion
 * gives no push.
 */
#include "scene/title/SwingController.h"

#include <algorithm>
#include <numbers>

#include "platform/display/DisplayObject.h"

namespace rabbit {

SwingController::SwingController(platform::DisplayObject& link)
    : link_(link),
      prevX_(link.x()),
      swingRate_(SWING_RATE_PER_100 * link.height() / 100),
      swingBackRate_(SWING_BACK_RATE_PER_100 * link.height() / 100) {}

void SwingController::update(double u) {
    const double vx = (link_.x() - prevX_) + u;
    // For a height of 100, a speed change of 10 adds 0.02 radians, damped to 0.016 below.
    w_ += (vx - prevVx_) * swingRate_;
    w_ -= link_.rotation() * swingBackRate_;
    w_ *= SLOWDOWN_RATE;
    const double limit = MAX_SWING_ANGLE * std::numbers::pi / 180;
    link_.setRotation(std::clamp(link_.rotation() + w_, -limit, limit));
    prevX_ = link_.x();
    prevVx_ = vx;
}

}  // namespace rabbit
