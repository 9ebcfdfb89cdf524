/*
 * Plays an edge landing in place, then slides the view to the step's centre at an even pace, and
 * returns to standing when the sequence ends.
 */
#include "scene/title/rabbit/EdgeState.h"

#include <memory>

#include "scene/title/rabbit/AreaSelectStayState.h"
#include "scene/title/rabbit/TitleAnimationViewManager.h"

namespace rabbit {

EdgeState::EdgeState(std::string label, int moveStartFrame, int moveFrameLength)
    : AnimationState(AnimationStateLockKind::HARD, AnimationStatePlaceKind::AREA_SELECT),
      label_(std::move(label)),
      moveStartFrame_(moveStartFrame),
      moveFrameLength_(moveFrameLength) {}

void EdgeState::initialize() {
    changeViewLabel(label_);
    // The pace is fixed once, from where the rabbit landed, so the view must already be in place;
    // the frame length must not be 0.
    dx_ = (TitleAnimationViewManager::AREA_SELECT_PLACE_X - getViewX()) / moveFrameLength_;
}

void EdgeState::update_(TitleInputHolder&) {
    double x = getViewX();
    // With 57 and 16, frames 58 to 73 each add dx_; from frame 74 x is set outright, which removes
    // any rounding error.
    if (frameCount() > moveStartFrame_ + moveFrameLength_) x = TitleAnimationViewManager::AREA_SELECT_PLACE_X;
    else if (frameCount() > moveStartFrame_) x += dx_;
    viewMove(x, getViewY());
}

void EdgeState::view_sequenceEndHandler() { changeState(std::make_shared<AreaSelectStayState>(0)); }

}  // namespace rabbit
