/*
 * Turns a menu answer into a list of offers, passes the list's selection on as the window's touch
 * event with its data unchanged, and reads the list back by type.
 */
#include "ui/window/ShopItemWindow.h"

#include <nlohmann/json.hpp>

#include "shop/Commodity.h"
#include "shop/display/ShopItemListController.h"
#include "ui/window/WindowEvent.h"

namespace rabbit {

void ShopItemWindow::setup(const nlohmann::json& result) {
    auto list = std::make_shared<ShopItemListController>(Commodity::fromMenuAnswer(result), contentsArea());
    list->addEventListener(ShopItemListController::SELECT, [this](platform::Event& e) { dispatchEventWith(WindowEvent::TOUCH, e.data()); });
    replaceList(list);
}

std::shared_ptr<ShopItemListController> ShopItemWindow::menu() const {
    // Unchecked cast: the list in place must come from setup().
    return std::static_pointer_cast<ShopItemListController>(list());
}

}  // namespace rabbit
