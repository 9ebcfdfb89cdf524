/*
 * Steers a sequence by hand instead of letting it run. The finger's sideways distance from its
 * press point sets a target turn from -1 to 1, rate_ eases toward it, and each update shows the
 * matching frame until the menu is released.
 */
#include "scene/title/rabbit/ObservationState.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AreaSelectGenericMotion.h"
#include "scene/title/rabbit/TitleInputHolder.h"

namespace rabbit {

ObservationState::ObservationState()
    : AreaSelectBaseState(AnimationStateLockKind::NEUTRAL, AnimationStatePlaceKind::AREA_SELECT) {}

void ObservationState::initialize() {
    changeViewLabel(AnimationLabel::OBSERVATION);
    // Read after the label change and before any scrubbing, since all later frames are counted
    // from here.
    baseFrame_ = getViewCurrentFrame();
}

void ObservationState::areaSelectUpdate_(TitleInputHolder& inputHolder) {
    double m = std::clamp((inputHolder.nowX() - inputHolder.downX()) / TURN_LENGTH, -1.0, 1.0);
    rate_ += (m - rate_) * RATE;
    // Rates of -1, 0 and 1 show offsets 0, 99 and 198. A finger 100 to the right moves the rate
    // from 0 to 0.05 in one update, giving offset 104.
    setViewFrame(baseFrame_ + FRAME_LENGTH + static_cast<int>(std::floor(FRAME_LENGTH * rate_ + 0.5)), false);
}

void ObservationState::view_sequenceEndHandler() { viewStop(); }

void ObservationState::areaMenu_touchEndHandler_() {
    changeState(std::make_shared<AreaSelectGenericMotion>(AnimationLabel::OBSERVATION_END));
}

}  // namespace rabbit
