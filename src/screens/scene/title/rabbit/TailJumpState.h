// TailJumpState: the rabbit let go from a tail pull, flying off by the strength of the pull.
#pragma once

#include "scene/title/rabbit/DropBaseState.h"

namespace rabbit {

class TailJumpState : public DropBaseState {
public:
    // Speeds per unit of rate, and the upward speed at any rate.
    static constexpr double JUMP_POWER_X = 45;
    static constexpr double JUMP_POWER_Y = 40;
    static constexpr double JUMP_POWER_Y_BASE = 35;
    // Below these rates the jump sequence is entered one or two frames further on.
    static constexpr double PLUS_FRAME_RATE_1 = 0.5;
    static constexpr double PLUS_FRAME_RATE_2 = 0.25;

    explicit TailJumpState(double pullRate);
    void initialize() override;
    void view_sequenceEndHandler() override;
    double pullRate() const { return pullRate_; }

private:
    double pullRate_;
};

}  // namespace rabbit
