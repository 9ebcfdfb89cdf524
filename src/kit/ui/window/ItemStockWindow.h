// ItemStockWindow: the item stock viewer of the map: the five items with the player's stock; a
// tap on an icon explains the item (an item the player lacks makes the shop button bounce), a
// tap elsewhere closes the explanation when the finger lifts. It selects nothing: its only result
// is "BUTTON_CLOSE". Its owner wires the shop button and calls update() once per frame.
#pragma once

#include <optional>
#include <string>

#include "ui/window/AbstractItemWindow.h"

namespace rabbit {

class ItemStockWindow : public AbstractItemWindow {
public:
    static constexpr int PULSE_FRAMES = 72;

    explicit ItemStockWindow(UserData& userdata);

    // Icons and badges from the player's stock, the drop-in, then the explanation popup.
    void show() override;
    // One frame of input and animation.
    void update() override;
    // The stocks again after a purchase; the selection is cleared.
    void updateUserData();

    const std::optional<std::string>& selectedItem() const { return selectedItem_; }
    bool hasItemTouch() const { return itemTouch_; }

private:
    void resetAllView();
    void select(const std::string& id);

    std::optional<std::string> selectedItem_;
    bool itemTouch_ = false;
};

}  // namespace rabbit
