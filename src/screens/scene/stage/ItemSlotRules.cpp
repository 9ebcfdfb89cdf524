/*
 * Decides the slot's state by returning at the first case that fits: empty hand, skate, an item
 * from the menu, the balloon from a step, then any other step item. Fields a case does not set
 * keep Slot's defaults.
 */
#include "scene/stage/ItemSlotRules.h"

namespace rabbit {

ItemSlotRules::Slot ItemSlotRules::evaluate(const Situation& s) {
    const bool neutral = s.bodyState == GameBodyState::Neutral;
    const bool userscroll = s.bodyState == GameBodyState::Userscroll;
    Slot slot;
    auto markFollowsTap = [&slot] { slot.mark = slot.tappable ? Mark::Hidden : Mark::Shown; };
    if (!s.item) {
        slot.tappable = (neutral || userscroll) && s.safe;
        markFollowsTap();
        return slot;
    }
    const std::string& item = *s.item;
    if (item == "skate") {
        slot.mark = Mark::Hidden;
        return slot;
    }
    if (s.fromMenu) {
        // The cloud needs a safe step even in Neutral and cannot be tapped while ridden. Other
        // menu items need one only in Userscroll, and a floating balloon is tappable in any state.
        if (item == "cloud")
            slot.tappable = (neutral || userscroll) && !s.onCloud && s.safe;
        else
            slot.tappable = neutral || (userscroll && s.safe) || (item == "balloon" && s.floating);
        markFollowsTap();
        return slot;
    }
    // Taken from a step: only the balloon's landing can be asked for.
    if (item == "balloon") {
        slot.tappable = s.floating;
        slot.mark = Mark::Hidden;
        slot.labelVisible = slot.tappable;
        slot.iconAlpha = 1;
        return slot;
    }
    slot.labelVisible = false;
    slot.iconAlpha = STEP_ITEM_ICON_ALPHA;
    return slot;
}

}  // namespace rabbit
