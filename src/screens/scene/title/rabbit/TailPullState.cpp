/*
 * Turns the horizontal drag into a smoothed rate from 0 to 1 that picks the frame shown, then uses
 * that rate at release to choose between cancelling and jumping.
 */
#include "scene/title/rabbit/TailPullState.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AreaSelectGenericMotion.h"
#include "scene/title/rabbit/TailJumpState.h"
#include "scene/title/rabbit/TitleInputHolder.h"

namespace rabbit {

TailPullState::TailPullState() : AnimationState(AnimationStateLockKind::HARD, AnimationStatePlaceKind::AREA_SELECT) {}

void TailPullState::initialize() {
    changeViewLabel(AnimationLabel::TAIL_DRAG);
    baseFrame_ = getViewCurrentFrame();
}

void TailPullState::update_(TitleInputHolder& inputHolder) {
    double pull = std::clamp(-(inputHolder.nowX() - inputHolder.downX()) / TAIL_LENGTH, 0.0, 1.0);
    // With a drag 75 to the left, pull is 0.5; the rate goes 0, 0.35, 0.455, and 0.35 shows base
    // frame plus 35.
    rate_ += (pull - rate_) * RATE;
    setViewFrame(baseFrame_ + static_cast<int>(std::floor(FRAME_LENGTH * rate_ + 0.5)), false);
}

void TailPullState::upHandler_() {
    // The smoothed rate decides, not the drag itself: a drag of 40 released after one update has
    // 0.187 and cancels, after two 0.243 and jumps.
    if (rate_ < JUMP_RATE) changeState(std::make_shared<AreaSelectGenericMotion>(AnimationLabel::TAIL_DRAG_CANCEL));
    else changeState(std::make_shared<TailJumpState>(rate_));
}

}  // namespace rabbit
