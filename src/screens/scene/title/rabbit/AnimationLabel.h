// AnimationLabel: the sequence labels of the title rabbit's timeline, every one played by a state.
#pragma once

#include <string>
#include <vector>

namespace rabbit {

// Names the rabbit's sequences as plain string constants, so that states and the view manager
// agree on the exact text. A state passes one to changeViewLabel(), which hands it to the view
// manager, and playIntoLoop() compares the manager's current label with it by content. A changed
// value therefore has to match the timeline's own label.
struct AnimationLabel {
    static constexpr const char* TITLE = "title";
    static constexpr const char* TITLE_TAP = "titleTap";
    static constexpr const char* TITLE_BACK = "titleBack";
    static constexpr const char* TITLE_DROWSY = "titleDrowsy";
    static constexpr const char* TITLE_SLEEP = "titleSleep";
    // The loop labels suit AnimationState::playIntoLoop(), which switches to the label if another
    // one is playing and otherwise loops the current sequence.
    static constexpr const char* TITLE_SLEEP_LOOP = "titleSleepLoop";
    static constexpr const char* TITLE_SLEEP_END = "titleSleepEnd";
    static constexpr const char* APPEARANCE = "appearance";
    static constexpr const char* NEUTRAL = "neutral";
    static constexpr const char* GROOMING = "grooming";
    static constexpr const char* LOOKBACK = "lookBack";
    static constexpr const char* DROWSY = "drowsy";
    static constexpr const char* SLEEP = "sleep";
    static constexpr const char* SLEEP_LOOP = "sleepLoop";
    static constexpr const char* SLEEP_END = "sleepEnd";
    static constexpr const char* OBSERVATION_START = "observationStart";
    static constexpr const char* OBSERVATION = "observation";
    static constexpr const char* OBSERVATION_END = "observationEnd";
    static constexpr const char* JOY = "joy";
    static constexpr const char* CONFIG_BACK = "configBack";
    static constexpr const char* FACE_TAP = "faceTap";
    static constexpr const char* BELLY_TAP = "bellyTap";
    static constexpr const char* EAR_TAP = "earTap";
    static constexpr const char* FOOT_TAP = "footTap";
    // The four swipe labels are chosen by angle in AreaSelectBaseState::swipeHandler(): right
    // around 0, left around pi or -pi, up around -pi / 2, down around pi / 2.
    static constexpr const char* RIGHT_SWIPE = "rightSwipe";
    static constexpr const char* LEFT_SWIPE = "leftSwipe";
    static constexpr const char* UP_SWIPE = "upSwipe";
    static constexpr const char* DOWN_SWIPE = "downSwipe";
    // The two pinch labels are played by PinchGenericMotion, while the swipes go to
    // AreaSelectGenericMotion.
    static constexpr const char* PINCH_IN = "pinchIn";
    static constexpr const char* PINCH_OUT = "pinchOut";
    static constexpr const char* PETTING = "petting";
    static constexpr const char* PETTING_LOOP = "pettingLoop";
    static constexpr const char* PETTING_END = "pettingEnd";
    static constexpr const char* TAIL_DRAG_START = "tailDragStart";
    static constexpr const char* TAIL_DRAG_CANCEL = "tailDragCancel";
    static constexpr const char* TAIL_DRAG = "tailDrag";
    static constexpr const char* TAIL_DRAG_END = "tailDragEnd";
    static constexpr const char* CLAMP = "clamp";
    static constexpr const char* CLAMP_LOOP = "clampLoop";
    static constexpr const char* CLAMP_DROP = "clampDrop";
    static constexpr const char* CLAMP_END = "clampEnd";
    static constexpr const char* CLAMP_END_EDGE = "clampEndEdge";
    static constexpr const char* CLAMP_END_EDGE_2 = "clampEndEdge2";
    static constexpr const char* DROPLET = "droplet";
    // The text is the C++ keyword, which is harmless inside a string; the constant itself needs
    // the capitals to be a valid name.
    static constexpr const char* RETURN = "return";

    // Every label above, in the order the table lists them.
    static const std::vector<std::string>& all();
};

}  // namespace rabbit
