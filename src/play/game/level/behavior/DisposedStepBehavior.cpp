/*
 * Copies a live behaviour's answers by value, so they outlast that behaviour.
 */
#include "game/level/behavior/DisposedStepBehavior.h"

namespace rabbit {

DisposedStepBehavior::DisposedStepBehavior(const IStepBehavior& live)
    : typeName_(live.typeName()), top_(live.top()), viewTop_(live.viewTop()), criterion_(live.getGraphicCriterion()) {}

}  // namespace rabbit
