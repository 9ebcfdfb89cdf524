/*
 * Keeps a view and its starting position, and computes later positions from that start and not
 * from the current place, so repeated offsets don't add up.
 */
#include "scene/stageSelect/PerspevtiveViewController.h"

#include "platform/display/DisplayObject.h"
#include "platform/runtime/Error.h"

namespace rabbit {

PerspevtiveViewController::PerspevtiveViewController(std::shared_ptr<platform::DisplayObject> view, double scrollRateX,
                                                     double scrollRateY)
    : view_(std::move(view)), scrollRateX_(scrollRateX), scrollRateY_(scrollRateY) {
    if (!view_) throw platform::Error("[PerspevtiveViewController] no view");
    // Create the mover before the view is scrolled, or the scrolled place becomes its base.
    base_ = {view_->x(), view_->y()};
}

void PerspevtiveViewController::setScrollOffset(double x, double y) {
    view_->setPosition(base_.x + scrollRateX_ * x, base_.y + scrollRateY_ * y);
}

}  // namespace rabbit
