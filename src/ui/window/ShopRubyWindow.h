// ShopRubyWindow: the ruby shop: the list of ruby packs of a ruby menu answer in the common list
// window, 20 units above the standard window place. setup() builds the list, and builds it again
// from each fresh menu answer, keeping the scroll position; a pack chosen in the list is the
// window's "window_touch" with the list's choice (ShopRubyListController::Choice). The scene that
// opens it steps it every frame with update() and adds its back button.
#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "ui/window/UIWindow.h"

namespace rabbit {

class ShopRubyListController;

class ShopRubyWindow : public UIWindow {
public:
    static constexpr const char* COMPONENT_NAME = "COMPONENTS/COMMON_LIST";
    static constexpr const char* CONTENTS_AREA = "area$contents";
    static constexpr double OFFSET_Y = -20;

    ShopRubyWindow();
    ~ShopRubyWindow() override;

    // The list's update() and draw(), when there is a list.
    void update() override;
    // (Re)builds the list from a ruby menu answer ("menu", "product_status", "age_group"); a
    // member of the wrong type is an error naming it, and the list in place stays.
    void setup(const nlohmann::json& result);
    void dispose() override;

    const std::shared_ptr<ShopRubyListController>& menu() const { return menu_; }

private:
    std::shared_ptr<ShopRubyListController> menu_;
};

}  // namespace rabbit
