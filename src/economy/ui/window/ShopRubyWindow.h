// ShopRubyWindow: the ruby shop: the ruby packs of a ruby menu answer in the common list window.
// setup() builds the list and builds it again from each fresh menu answer, keeping the scroll
// position; a pack chosen in the list is the window's "window_touch" with the list's choice
// (ShopRubyListController::Choice). The scene that opens it steps it every frame with update()
// and adds its back button.
#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "ui/window/CommonListWindow.h"

namespace rabbit {

class ShopRubyListController;

class ShopRubyWindow : public CommonListWindow {
public:
    ShopRubyWindow() = default;

    // (Re)builds the list from a ruby menu answer ("menu", "product_status", "age_group"); a
    // member of the wrong type is an error naming it, and the list in place stays.
    void setup(const nlohmann::json& result);

    std::shared_ptr<ShopRubyListController> menu() const;
};

}  // namespace rabbit
