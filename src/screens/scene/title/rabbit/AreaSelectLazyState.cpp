/*
 * Plays one of two idle sequences picked at random, then returns to standing. The sleep count
 * passes through unchanged, so frames spent in the motion are not added to it.
 */
#include "scene/title/rabbit/AreaSelectLazyState.h"

#include <cmath>
#include <memory>

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AnimationStateCommonHolder.h"
#include "scene/title/rabbit/AreaSelectStayState.h"

namespace rabbit {

AreaSelectLazyState::AreaSelectLazyState(int sleepCountAssume)
    : AreaSelectBaseState(AnimationStateLockKind::NEUTRAL, AnimationStatePlaceKind::AREA_SELECT),
      sleepCountAssume_(sleepCountAssume) {}

void AreaSelectLazyState::initialize() {
    static const char* const LABELS[] = {AnimationLabel::GROOMING, AnimationLabel::LOOKBACK};
    int index = static_cast<int>(std::floor(2 * commonHolder().random()));
    // Folds the draw into a valid index: 0.49 gives 0 and 0.5 gives 1, and even a draw of exactly
    // 1 would stay inside the table.
    changeViewLabel(LABELS[index < 1 ? 0 : 1]);
}

void AreaSelectLazyState::view_sequenceEndHandler() {
    changeState(std::make_shared<AreaSelectStayState>(sleepCountAssume_));
}

}  // namespace rabbit
