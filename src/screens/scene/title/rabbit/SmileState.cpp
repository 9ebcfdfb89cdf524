/*
 * Plays the tap sequence once and stops the clip at its end, so that it does not run on.
 */
#include "scene/title/rabbit/SmileState.h"

#include "scene/title/rabbit/AnimationLabel.h"

namespace rabbit {

SmileState::SmileState() : AnimationState(AnimationStateLockKind::NEUTRAL, AnimationStatePlaceKind::TITLE) {}

void SmileState::initialize() { changeViewLabel(AnimationLabel::TITLE_TAP); }

void SmileState::view_sequenceEndHandler() { viewStop(); }

}  // namespace rabbit
