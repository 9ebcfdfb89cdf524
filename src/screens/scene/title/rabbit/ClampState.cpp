/*
 * Hangs the rabbit from the finger by a simulated spring. Each update measures the way to the grip
 * point, turns stretch beyond the slack into speed, then moves, tilts and scales the view along
 * the pull. A release, or crossing the foot line, goes through drop(), which hands a limited speed
 * to the fall.
 */
#include "scene/title/rabbit/ClampState.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/DropState.h"
#include "scene/title/rabbit/TitleAnimationViewManager.h"
#include "scene/title/rabbit/TitleInputHolder.h"

namespace rabbit {

ClampState::ClampState(TitleInputHolder& inputHolder)
    : AnimationState(AnimationStateLockKind::HARD, AnimationStatePlaceKind::AREA_SELECT), inputHolder_(inputHolder) {}

void ClampState::initialize() {
    changeViewLabel(AnimationLabel::CLAMP);
    // Puts back the default matrix at clean-up, so the tilt and stretch do not carry over into the
    // next state.
    disposer_.add([this] { viewMatrix(platform::Matrix()); });
}

void ClampState::view_sequenceEndHandler() { playIntoLoop(AnimationLabel::CLAMP_LOOP); }

void ClampState::update_(TitleInputHolder&) {
    double x = getViewX(), y = getViewY();
    double dx = inputHolder_.nowX() + OFFSET_X - x;
    double dy = inputHolder_.nowY() + OFFSET_Y - y;
    double d = std::sqrt(dx * dx + dy * dy);
    double stretch = 0, k = 0;
    // Within the slack only gravity adds speed, and the test also keeps the division away from
    // zero. At d = 350 the stretch is 27 and k about 0.077.
    if (d > SPRING_LENGTH) {
        stretch = (d - SPRING_LENGTH) * BOUNCE_ELASTICITY;
        k = stretch / d;
    }
    double angle = std::atan2(dy, dx);
    vx_ = std::clamp((vx_ + dx * k) * FRICTION, -MAX_VX, MAX_VX);
    vy_ = std::clamp((vy_ + dy * k + GRAVITY) * FRICTION, -MAX_VY, MAX_VY);
    x += vx_;
    y += vy_;
    // A stretch of 27 gives 0.85 * 1.27, about 1.08. The width takes the inverse below, so the
    // drawn area stays the same.
    double s = std::clamp(SCALE_BASE * (1 + SCALE_RATE * stretch), SCALE_MIN, SCALE_MAX);
    platform::Matrix m;
    m.rotate(angle + ROTATE_OFFSET);
    m.scale(1 / s, s);
    viewMatrix(m);
    viewMove(x, y);
    if (y > TitleAnimationViewManager::RABBIT_BASE_Y) drop();
}

// Sideways and upward speeds are cut to 30, while a downward one may keep the full 80.
void ClampState::drop() {
    changeState(std::make_shared<DropState>(std::clamp(vx_, DROP_MIN_VX, DROP_MAX_VX),
                                            std::clamp(vy_, DROP_MIN_VY, DROP_MAX_VY)));
}

}  // namespace rabbit
