/*
 * Plays the turn toward the area menu, then passes to the state that follows the drag. If the
 * touch on the menu ends first, that state is skipped and the closing motion plays at once.
 */
#include "scene/title/rabbit/ObservationStartState.h"

#include <memory>

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AreaSelectGenericMotion.h"
#include "scene/title/rabbit/ObservationState.h"

namespace rabbit {

ObservationStartState::ObservationStartState()
    : AreaSelectBaseState(AnimationStateLockKind::NEUTRAL, AnimationStatePlaceKind::AREA_SELECT) {}

void ObservationStartState::initialize() { changeViewLabel(AnimationLabel::OBSERVATION_START); }

void ObservationStartState::view_sequenceEndHandler() { changeState(std::make_shared<ObservationState>()); }

void ObservationStartState::areaMenu_touchEndHandler_() {
    changeState(std::make_shared<AreaSelectGenericMotion>(AnimationLabel::OBSERVATION_END));
}

}  // namespace rabbit
