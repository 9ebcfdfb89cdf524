// LoopViewController: moves one display object along a straight line in a fixed number of
// counts and starts over (the clouds drifting over an area's sky).
#pragma once

#include <memory>

#include "platform/display/Geometry.h"

namespace platform {
class DisplayObject;
}

namespace rabbit {

class LoopViewController {
public:
    LoopViewController(std::shared_ptr<platform::DisplayObject> target, int cycleCount, platform::Point startPoint,
                       platform::Point endPoint);

    // A mover from the target's present position at (vx, vy) a count for as many whole counts
    // as fit in the distance.
    static std::shared_ptr<LoopViewController> makeViewControllerByVerocityAndDistance(
        std::shared_ptr<platform::DisplayObject> target, double vx, double vy, double distance);

    // One count on, starting over after the last.
    void update();
    void setCurrentCountByRate(double rate);
    // Keeps the count within the cycle and places the target on the line.
    void setCurrentCount(int value);
    int getCurrentCount() const { return count_; }
    const std::shared_ptr<platform::DisplayObject>& getView() const { return target_; }
    int cycleCount() const { return cycleCount_; }

private:
    std::shared_ptr<platform::DisplayObject> target_;
    int cycleCount_;
    platform::Point start_, end_;
    int count_ = 0;
};

}  // namespace rabbit
