/*
 * Keeps the sleep loop going by restarting its label at each end, until an input changes to the
 * waking state.
 */
#include "scene/title/rabbit/SleepProgressState.h"

#include <memory>

#include "scene/title/rabbit/SleepEndState.h"

namespace rabbit {

SleepProgressState::SleepProgressState(SleepSwitcher switcher, bool awake)
    : SleepBaseState(std::move(switcher)), awake_(awake) {}

void SleepProgressState::initialize() {
    changeViewLabel(switcher_.labelSleepLoop());
    // An input booked during the falling-asleep sequence is replayed here as if it had just come.
    if (awake_) anyInputHandler();
}

void SleepProgressState::view_sequenceEndHandler() { viewLoop(); }

void SleepProgressState::anyInputHandler() { changeState(std::make_shared<SleepEndState>(switcher_)); }

}  // namespace rabbit
