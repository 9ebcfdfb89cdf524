/*
 * Plays the tail-taken sequence to its end before deciding what follows. A release on the way is
 * only remembered, so the end leads to the cancel motion if it came and to the pull otherwise.
 */
#include "scene/title/rabbit/TailStartState.h"

#include <memory>

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AreaSelectGenericMotion.h"
#include "scene/title/rabbit/TailPullState.h"

namespace rabbit {

TailStartState::TailStartState() : AreaSelectBaseState(AnimationStateLockKind::SOFT, AnimationStatePlaceKind::AREA_SELECT) {}

void TailStartState::initialize() { changeViewLabel(AnimationLabel::TAIL_DRAG_START); }

void TailStartState::view_sequenceEndHandler() {
    if (released_) changeState(std::make_shared<AreaSelectGenericMotion>(AnimationLabel::TAIL_DRAG_CANCEL));
    else changeState(std::make_shared<TailPullState>());
}

}  // namespace rabbit
