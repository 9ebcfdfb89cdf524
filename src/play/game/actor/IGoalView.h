// IGoalView: the goal line's view actor; its constructor binds it to the goal (GoalData::bind).
#pragma once

#include "game/actor/IActor.h"

namespace rabbit {

class IGoalView : public virtual IActor {};

}  // namespace rabbit
