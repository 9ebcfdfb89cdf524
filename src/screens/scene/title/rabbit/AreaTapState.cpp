/*
 * Plays the joy sequence under a hard lock and stops the view at its end, asking for no next state
 * itself.
 */
#include "scene/title/rabbit/AreaTapState.h"

#include "scene/title/rabbit/AnimationLabel.h"

namespace rabbit {

AreaTapState::AreaTapState() : AreaSelectBaseState(AnimationStateLockKind::HARD, AnimationStatePlaceKind::AREA_SELECT) {}

void AreaTapState::initialize() { changeViewLabel(AnimationLabel::JOY); }

void AreaTapState::view_sequenceEndHandler() { viewStop(); }

}  // namespace rabbit
