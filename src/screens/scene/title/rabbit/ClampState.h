// ClampState: the rabbit picked up, hanging from the finger on an elastic grip that tilts and
// stretches it; a release, or a pull below the foot line, drops it.
#pragma once

#include <numbers>

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class ClampState : public AnimationState {
public:
    // Grip point relative to the finger.
    static constexpr double OFFSET_X = 50;
    static constexpr double OFFSET_Y = 0;
    // Slack of the grip, and stretch per unit of distance beyond it.
    static constexpr double SPRING_LENGTH = 250;
    static constexpr double BOUNCE_ELASTICITY = 0.27;
    static constexpr double GRAVITY = 28;
    // Speed kept per frame, and the speed caps of both signs.
    static constexpr double FRICTION = 0.68;
    static constexpr double MAX_VX = 80;
    static constexpr double MAX_VY = 80;
    // Vertical scale at rest, its growth per unit of stretch, and its bounds.
    static constexpr double SCALE_BASE = 0.85;
    static constexpr double SCALE_RATE = 0.01;
    static constexpr double SCALE_MIN = 0.7;
    static constexpr double SCALE_MAX = 1.3;
    // Added to the grip's direction, so that a finger straight above hangs the rabbit upright.
    static constexpr double ROTATE_OFFSET = std::numbers::pi / 2;
    // The speeds handed to the drop.
    static constexpr double DROP_MIN_VX = -30;
    static constexpr double DROP_MAX_VX = 30;
    static constexpr double DROP_MIN_VY = -30;
    static constexpr double DROP_MAX_VY = 80;

    explicit ClampState(TitleInputHolder& inputHolder);
    void initialize() override;
    void view_sequenceEndHandler() override;
    double vx() const { return vx_; }
    double vy() const { return vy_; }

protected:
    void update_(TitleInputHolder& inputHolder) override;
    void upHandler_() override { drop(); }

private:
    void drop();

    TitleInputHolder& inputHolder_;
    double vx_ = 0, vy_ = 0;
};

}  // namespace rabbit
