/*
 * Plays the appearance view once under a HARD lock and hands over to AreaSelectStayState when that
 * sequence ends; it already counts as placed at the area select.
 */
#include "scene/title/rabbit/TitleToAreaSelectState.h"

#include <memory>

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AreaSelectStayState.h"

namespace rabbit {

TitleToAreaSelectState::TitleToAreaSelectState()
    : AnimationState(AnimationStateLockKind::HARD, AnimationStatePlaceKind::AREA_SELECT) {}

void TitleToAreaSelectState::initialize() { changeViewLabel(AnimationLabel::APPEARANCE); }

void TitleToAreaSelectState::view_sequenceEndHandler() { changeState(std::make_shared<AreaSelectStayState>(0)); }

}  // namespace rabbit
