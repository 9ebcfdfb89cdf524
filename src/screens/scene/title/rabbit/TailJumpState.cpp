#include "scene/title/rabbit/TailJumpState.h"

#include "scene/title/rabbit/AnimationLabel.h"

namespace rabbit {

TailJumpState::TailJumpState(double pullRate) : pullRate_(pullRate) {}

void TailJumpState::initialize() {
    changeViewLabel(AnimationLabel::TAIL_DRAG_END);
    // A weak pull skips the first frames of the spring.
    if (pullRate_ < PLUS_FRAME_RATE_1)
        setViewFrame(getViewCurrentFrame() + (pullRate_ < PLUS_FRAME_RATE_2 ? 2 : 1), true);
    vx_ = JUMP_POWER_X * pullRate_;
    vy_ = -(JUMP_POWER_Y * pullRate_ + JUMP_POWER_Y_BASE);
}

void TailJumpState::view_sequenceEndHandler() { viewStop(); }

}  // namespace rabbit
