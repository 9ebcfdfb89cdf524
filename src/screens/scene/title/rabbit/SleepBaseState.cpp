/*
 * Funnels a press, the title tap and the title-back notice into one overridable hook, which does
 * nothing until a subclass overrides it.
 */
#include "scene/title/rabbit/SleepBaseState.h"

namespace rabbit {

SleepBaseState::SleepBaseState(SleepSwitcher switcher)
    : AnimationState(AnimationStateLockKind::SOFT, switcher.placeKind()), switcher_(std::move(switcher)) {}

void SleepBaseState::downHandler(TitleInputHolder&) { anyInputHandler(); }

void SleepBaseState::titleTapHandler() { anyInputHandler(); }

void SleepBaseState::titleBackHandler() { anyInputHandler(); }

}  // namespace rabbit
