/*
 * Gathers the label constants into one list, built on the first call and shared by later callers.
 */
#include "scene/title/rabbit/AnimationLabel.h"

namespace rabbit {

const std::vector<std::string>& AnimationLabel::all() {
    // Kept by hand in the header's order: a constant added there does not appear here by itself,
    // and the compiler does not report the gap. The returned reference stays valid because the
    // list is static.
    static const std::vector<std::string> labels{
        TITLE,
        TITLE_TAP,
        TITLE_BACK,
        TITLE_DROWSY,
        TITLE_SLEEP,
        TITLE_SLEEP_LOOP,
        TITLE_SLEEP_END,
        APPEARANCE,
        NEUTRAL,
        GROOMING,
        LOOKBACK,
        DROWSY,
        SLEEP,
        SLEEP_LOOP,
        SLEEP_END,
        OBSERVATION_START,
        OBSERVATION,
        OBSERVATION_END,
        JOY,
        CONFIG_BACK,
        FACE_TAP,
        BELLY_TAP,
        EAR_TAP,
        FOOT_TAP,
        RIGHT_SWIPE,
        LEFT_SWIPE,
        UP_SWIPE,
        DOWN_SWIPE,
        PINCH_IN,
        PINCH_OUT,
        PETTING,
        PETTING_LOOP,
        PETTING_END,
        TAIL_DRAG_START,
        TAIL_DRAG_CANCEL,
        TAIL_DRAG,
        TAIL_DRAG_END,
        CLAMP,
        CLAMP_LOOP,
        CLAMP_DROP,
        CLAMP_END,
        CLAMP_END_EDGE,
        CLAMP_END_EDGE_2,
        DROPLET,
        RETURN};
    return labels;
}

}  // namespace rabbit
