/*
 * Turns a ruby menu answer into the list of packs, which also needs the answer's age group, and
 * passes each selection on as the window's touch event with its data unchanged.
 */
#include "ui/window/ShopRubyWindow.h"

#include <nlohmann/json.hpp>

#include "utils/ValueConversion.h"
#include "payment/Product.h"
#include "payment/display/ShopRubyListController.h"
#include "ui/window/WindowEvent.h"

namespace rabbit {

void ShopRubyWindow::setup(const nlohmann::json& result) {
    // Read first: an answer that cannot be read leaves the list the player sees.
    const std::int32_t ageGroup = ValueConversion::toInt32(ValueConversion::member(result, "age_group"));
    auto list = std::make_shared<ShopRubyListController>(Product::listFromMenu(result), contentsArea(), ageGroup);
    list->addEventListener(ShopRubyListController::SELECT, [this](platform::Event& e) { dispatchEventWith(WindowEvent::TOUCH, e.data()); });
    replaceList(list);
}

std::shared_ptr<ShopRubyListController> ShopRubyWindow::menu() const {
    // The cast is unchecked, so the list must be one setup() put there; a null list stays null.
    return std::static_pointer_cast<ShopRubyListController>(list());
}

}  // namespace rabbit
