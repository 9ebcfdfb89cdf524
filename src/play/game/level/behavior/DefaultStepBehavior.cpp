/*
 * Copies the base height into the step; everything else is inherited.
 */
#include "game/level/behavior/DefaultStepBehavior.h"

#include "game/level/StepData.h"

namespace rabbit {

void DefaultStepBehavior::onInit() { step->height = conf_BaseHeight; }

}  // namespace rabbit
