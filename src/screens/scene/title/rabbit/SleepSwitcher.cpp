/*
 * Picks a sleep's four labels once, by its place, so the sleep states that copy it can play and
 * leave the sequences without asking where the rabbit is, save for an input while it falls asleep.
 */
#include "scene/title/rabbit/SleepSwitcher.h"

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AreaSelectStayState.h"
#include "scene/title/rabbit/SmileState.h"

namespace rabbit {

SleepSwitcher::SleepSwitcher(AnimationStatePlaceKind placeKind) : placeKind_(placeKind) {
    bool title = placeKind == AnimationStatePlaceKind::TITLE;
    labelDrowsy_ = title ? AnimationLabel::TITLE_DROWSY : AnimationLabel::DROWSY;
    labelSleep_ = title ? AnimationLabel::TITLE_SLEEP : AnimationLabel::SLEEP;
    labelSleepLoop_ = title ? AnimationLabel::TITLE_SLEEP_LOOP : AnimationLabel::SLEEP_LOOP;
    labelSleepEnd_ = title ? AnimationLabel::TITLE_SLEEP_END : AnimationLabel::SLEEP_END;
}

// Builds a fresh state at each call, since a state that has been left is disposed.
std::shared_ptr<AnimationState> SleepSwitcher::nextState() const {
    if (placeKind_ == AnimationStatePlaceKind::TITLE) return std::make_shared<SmileState>();
    return std::make_shared<AreaSelectStayState>(0);
}

}  // namespace rabbit
