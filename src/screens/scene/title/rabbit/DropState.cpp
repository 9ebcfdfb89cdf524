/*
 * Starts the fall at the given speed; the base does the moving, and a sequence that ends before
 * the landing is just stopped.
 */
#include "scene/title/rabbit/DropState.h"

#include "scene/title/rabbit/AnimationLabel.h"

namespace rabbit {

DropState::DropState(double vx, double vy) {
    vx_ = vx;
    vy_ = vy;
}

void DropState::initialize() { changeViewLabel(AnimationLabel::CLAMP_DROP); }

void DropState::view_sequenceEndHandler() { viewStop(); }

}  // namespace rabbit
