/*
 * Turns a running count into a position between two points, wrapping to the start when the cycle
 * is over. Updates and jumps by rate both go through setCurrentCount(), so the count and the
 * target's position stay in step.
 */
#include "scene/stageSelect/LoopViewController.h"

#include <cmath>

#include "platform/display/DisplayObject.h"
#include "platform/runtime/Error.h"

namespace rabbit {

LoopViewController::LoopViewController(std::shared_ptr<platform::DisplayObject> target, int cycleCount,
                                       platform::Point startPoint, platform::Point endPoint)
    : target_(std::move(target)), cycleCount_(cycleCount), start_(startPoint), end_(endPoint) {
    if (!target_) throw platform::Error("[LoopViewController] no target");
    if (cycleCount_ <= 0) throw platform::Error("[LoopViewController] a cycle needs at least one count");
}

std::shared_ptr<LoopViewController> LoopViewController::makeViewControllerByVerocityAndDistance(
    std::shared_ptr<platform::DisplayObject> target, double vx, double vy, double distance) {
    if (!target) throw platform::Error("[LoopViewController] no target");
    // A speed of (3, 4) covers 5 a count, so a distance of 12 gives 2 counts and an end 6 and 8
    // from the start. A distance shorter than one count gives 0, which the constructor rejects.
    const int cycle = static_cast<int>(std::floor(distance / std::hypot(vx, vy)));
    const platform::Point start{target->x(), target->y()};
    const platform::Point end{start.x + vx * cycle, start.y + vy * cycle};
    return std::make_shared<LoopViewController>(std::move(target), cycle, start, end);
}

void LoopViewController::update() { setCurrentCount(count_ + 1); }

void LoopViewController::setCurrentCountByRate(double rate) {
    setCurrentCount(static_cast<int>(std::trunc(cycleCount_ * rate)));
}

void LoopViewController::setCurrentCount(int value) {
    // The second remainder brings negative values into range: in a cycle of 10, -3 becomes 7. A
    // value of 10 becomes 0, so the target returns to the start instead of resting on the end
    // point.
    count_ = ((value % cycleCount_) + cycleCount_) % cycleCount_;
    const double t = static_cast<double>(count_) / cycleCount_;
    target_->setPosition(start_.x * (1 - t) + end_.x * t, start_.y * (1 - t) + end_.y * t);
}

}  // namespace rabbit
