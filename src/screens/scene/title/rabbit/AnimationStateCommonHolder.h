// AnimationStateCommonHolder: what the title rabbit's states share across their changes: the
// pick-up readiness, the last place, the falls into the water, the area menu's drag, and the
// random source of the idle motions.
#pragma once

#include <functional>
#include <optional>

#include "scene/title/rabbit/AnimationStatePlaceKind.h"

namespace rabbit {

struct AnimationStateCommonHolder {
    // A press on the rabbit that may still pick it up.
    bool clampReady = false;
    std::optional<AnimationStatePlaceKind> lastPlace;
    int missCount = 0;
    // The area menu is being dragged.
    bool isAreaMenuTouch = false;
    // Uniform in [0, 1).
    std::function<double()> random;
};

}  // namespace rabbit
