// CommonSceneEvent: the names of the events dispatched on a scene object.
#pragma once

namespace rabbit {

struct CommonSceneEvent {
    // A user action locked the screen, and it has settled.
    static constexpr const char* EXCLUSIVE_COMMAND_START = "exclusiveCommandStart";
    static constexpr const char* EXCLUSIVE_COMMAND_END = "exclusiveCommandEnd";
    // The status bar's ruby shop and stamina refill, around which the play screen hides its
    // in-game windows.
    static constexpr const char* RUBY_SHOP_OPENED = "rubyShopOpened";
    static constexpr const char* RUBY_SHOP_CLOSED = "rubyShopClosed";
    static constexpr const char* STAMINA_HEAL_OPENED = "staminaHealOpened";
    static constexpr const char* STAMINA_HEAL_CLOSED = "staminaHealClosed";
};

}  // namespace rabbit
