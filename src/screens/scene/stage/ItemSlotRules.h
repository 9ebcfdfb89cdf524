// ItemSlotRules: when the stage screen's item slot can be tapped, whether its "forbidden" mark
// shows and how the icon of the item in hand is dressed, from the item in hand, where it came
// from, the body's state and where the rabbit stands.
#pragma once

#include <optional>
#include <string>

#include "game/GameBodyState.h"

namespace rabbit {

class ItemSlotRules {
public:
    struct Situation {
        // The item in hand, if any.
        std::optional<std::string> item;
        // It was taken from the item window (not from a step).
        bool fromMenu = false;
        // The game body's state.
        GameBodyState bodyState = GameBodyState::Neutral;
        // The rabbit stands on a step it can respawn on.
        bool safe = false;
        // The rabbit floats with the balloon while it is in the air.
        bool floating = false;
        // The rabbit rides a cloud.
        bool onCloud = false;
    };
    enum class Mark { Shown, Hidden, Unchanged };
    struct Slot {
        bool tappable = false;
        Mark mark = Mark::Unchanged;
        // The icon's "label" child shown or hidden; nothing: left as laid out.
        std::optional<bool> labelVisible;
        // The icon's "icon" child's alpha; nothing: left as laid out.
        std::optional<double> iconAlpha;
    };

    static constexpr double STEP_ITEM_ICON_ALPHA = 0.8;

    ItemSlotRules() = delete;
    static Slot evaluate(const Situation& s);
};

}  // namespace rabbit
