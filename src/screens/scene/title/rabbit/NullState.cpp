/*
 * Sets a hard lock and the title place, and adds no behaviour of its own.
 */
#include "scene/title/rabbit/NullState.h"

namespace rabbit {

NullState::NullState() : AnimationState(AnimationStateLockKind::HARD, AnimationStatePlaceKind::TITLE) {}

}  // namespace rabbit
