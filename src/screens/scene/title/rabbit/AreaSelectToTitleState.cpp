/*
 * Plays the return sequence under a soft lock, then hands over to the title's standing state. The
 * title is its place from the start, not only once the sequence has ended.
 */
#include "scene/title/rabbit/AreaSelectToTitleState.h"

#include <memory>

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/TitleStayState.h"

namespace rabbit {

AreaSelectToTitleState::AreaSelectToTitleState()
    : AnimationState(AnimationStateLockKind::SOFT, AnimationStatePlaceKind::TITLE) {}

void AreaSelectToTitleState::initialize() { changeViewLabel(AnimationLabel::TITLE_BACK); }

void AreaSelectToTitleState::view_sequenceEndHandler() { changeState(std::make_shared<TitleStayState>()); }

}  // namespace rabbit
