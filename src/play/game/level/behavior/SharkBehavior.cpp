#include "game/level/behavior/SharkBehavior.h"

#include "game/level/StepData.h"

namespace rabbit {

void SharkBehavior::onInit() {
    step->ghost = true;
    // Sized like every other step before the configuration, so the groups' rectangles, which
    // are measured before it, are numbers.
    step->height = conf_BaseHeight;
}

}  // namespace rabbit
