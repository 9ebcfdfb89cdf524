/*
 * Plays the drowsy sequence, then the sleep sequence, and hands over to the looping sleep state at
 * the second end.
 */
#include "scene/title/rabbit/SleepState.h"

#include <memory>

#include "scene/title/rabbit/SleepEndState.h"
#include "scene/title/rabbit/SleepProgressState.h"

namespace rabbit {

SleepState::SleepState(AnimationStatePlaceKind placeKind) : SleepBaseState(SleepSwitcher(placeKind)) {}

void SleepState::initialize() { changeViewLabel(switcher_.labelDrowsy()); }

void SleepState::view_sequenceEndHandler() {
    // The same notice ends both sequences; the flag tells which one has just finished.
    if (isDrowsy_) {
        isDrowsy_ = false;
        changeViewLabel(switcher_.labelSleep());
        return;
    }
    changeState(std::make_shared<SleepProgressState>(switcher_, awakeBook_));
}

// Off the title, an input in the second sequence is only booked and passed on to the next state.
void SleepState::anyInputHandler() {
    if (switcher_.placeKind() == AnimationStatePlaceKind::TITLE) changeState(std::make_shared<SleepEndState>(switcher_));
    else if (isDrowsy_) changeState(switcher_.nextState());
    else awakeBook_ = true;
}

}  // namespace rabbit
