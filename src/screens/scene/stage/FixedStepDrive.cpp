/*
 * Turns elapsed wall-clock time into a number of fixed steps, with preTimer_ marking the time
 * already played.
 */
#include "scene/stage/FixedStepDrive.h"

namespace rabbit {

FixedStepDrive::FixedStepDrive(std::function<double()> wallClock) : wallClock_(std::move(wallClock)), preTimer_(wallClock_()) {}

bool& FixedStepDrive::oneStepPerFrame() {
    static bool perFrame = false;
    return perFrame;
}

void FixedStepDrive::reset() { preTimer_ = wallClock_(); }

int FixedStepDrive::run(const std::function<void()>& step) {
    if (perFrame_) {
        step();
        preTimer_ += STEP_MS;
        return 1;
    }
    const double now = wallClock_();
    int steps = 0;
    // With preTimer_ at 0 and now at 40, three steps run and preTimer_ ends at 50; the 10 ms lead
    // shortens the next frame's work.
    while (preTimer_ < now) {
        step();
        if (++steps == MAX_STEPS_PER_FRAME) {
            preTimer_ = wallClock_();
            break;
        }
        preTimer_ += STEP_MS;
    }
    return steps;
}

}  // namespace rabbit
