// ShopItemWindow: the item shop: the offers of an item-shop menu answer in the common list
// window. setup() builds the list and builds it again from each fresh answer, keeping the scroll
// position; a choice in the list is the window's "window_touch" with the row's choice
// (ShopItemListCellController::Choice). The window never closes itself: its owner adds the back
// button, steps it every frame with update() and disposes it on its "window_close".
#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "ui/window/CommonListWindow.h"

namespace rabbit {

class ShopItemListController;

class ShopItemWindow : public CommonListWindow {
public:
    ShopItemWindow() = default;

    // (Re)builds the list from an item-shop menu answer ("menu", "commodity_status"); a member of
    // the wrong type is an error naming it, and the list in place stays.
    void setup(const nlohmann::json& result);

    std::shared_ptr<ShopItemListController> menu() const;
};

}  // namespace rabbit
