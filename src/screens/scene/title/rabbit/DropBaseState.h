// DropBaseState: a rabbit in the air: it falls under gravity and, at the foot line, lands on the
// step, on an edge, in the water, or so far off that it loops back.
#pragma once

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class DropBaseState : public AnimationState {
public:
    // Added to the vertical speed per frame, and the fall speed's cap.
    static constexpr double GRAVITY = 4;
    static constexpr double MAX_VY = 80;
    // Speeds are not damped in the air.
    static constexpr double FRICTION = 1;
    // Where a landing falls, left to right: the water before the step, its back edge, the step,
    // its front edge, the water beyond; at or beyond the last the rabbit has left the strip.
    static constexpr double LAND_BACK_EDGE = 1280;
    static constexpr double LAND_STEP = 1400;
    static constexpr double LAND_FRONT_EDGE = 1850;
    static constexpr double LAND_WATER_BEYOND = 2050;
    static constexpr double LAND_LOOP_BACK = 2900;

    DropBaseState();
    double vx() const { return vx_; }
    double vy() const { return vy_; }

protected:
    void update_(TitleInputHolder& inputHolder) override;

    double vx_ = 0, vy_ = 0;

private:
    void land(double x);
};

}  // namespace rabbit
