/*
 * Loops the title view and leaves it in one of two ways: a title tap starts SmileState, and a long
 * enough stay starts SleepState.
 */
#include "scene/title/rabbit/TitleStayState.h"

#include <memory>

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/SleepState.h"
#include "scene/title/rabbit/SmileState.h"
#include "scene/title/rabbit/TitleAnimationLogic.h"

namespace rabbit {

TitleStayState::TitleStayState() : AnimationState(AnimationStateLockKind::NEUTRAL, AnimationStatePlaceKind::TITLE) {}

void TitleStayState::initialize() { changeViewLabel(AnimationLabel::TITLE); }

// The count is tested at a sequence's end, so sleep does not cut a running sequence short.
void TitleStayState::view_sequenceEndHandler() {
    if (frameCount() > TitleAnimationLogic::SLEEP_COUNT) changeState(std::make_shared<SleepState>(AnimationStatePlaceKind::TITLE));
    else viewLoop();
}

void TitleStayState::titleTapHandler() { changeState(std::make_shared<SmileState>()); }

}  // namespace rabbit
