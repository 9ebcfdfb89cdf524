/*
 * Plays the waking sequence for the sleep's place and, when it ends, changes to the state the
 * switcher makes.
 */
#include "scene/title/rabbit/SleepEndState.h"

namespace rabbit {

SleepEndState::SleepEndState(SleepSwitcher switcher)
    : AnimationState(AnimationStateLockKind::SOFT, switcher.placeKind()), switcher_(std::move(switcher)) {}

void SleepEndState::initialize() { changeViewLabel(switcher_.labelSleepEnd()); }

void SleepEndState::view_sequenceEndHandler() { changeState(switcher_.nextState()); }

}  // namespace rabbit
