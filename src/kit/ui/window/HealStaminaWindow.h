// HealStaminaWindow: the offer to refill the stamina with rubies: its price, and the exchange button that
// reports "BUTTON_YES".
#pragma once

#include <memory>

#include "ui/window/UIWindow.h"

namespace rabbit {

class SpriteButton;
class UserData;

class HealStaminaWindow : public UIWindow {
public:
    // The offer at the player's current refill price.
    explicit HealStaminaWindow(const UserData& userdata);

    // The layout's "buttonExchange", reporting "BUTTON_YES".
    std::shared_ptr<SpriteButton> exchangeButton;
};

}  // namespace rabbit
