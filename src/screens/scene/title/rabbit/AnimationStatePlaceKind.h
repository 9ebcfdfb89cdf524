// AnimationStatePlaceKind: which step a title rabbit state belongs to.
#pragma once

namespace rabbit {

enum class AnimationStatePlaceKind {
    TITLE,        // the title step, x 360
    AREA_SELECT,  // the main (area-select) step, x 1640
};

}  // namespace rabbit
