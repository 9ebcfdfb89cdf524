/*
 * Shows the ruby packs as a scrolling list inside a common window. setup() replaces the list as a
 * whole, update() steps and draws it, and a selection is passed on as a window event carrying the
 * same data.
 */
#include "ui/window/ShopRubyWindow.h"

#include <nlohmann/json.hpp>

#include "data/ValueConversion.h"
#include "payment/Product.h"
#include "payment/display/ShopRubyListController.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/WindowEvent.h"

namespace rabbit {

ShopRubyWindow::ShopRubyWindow() : UIWindow(COMPONENT_NAME) { setY(OFFSET_Y); }

ShopRubyWindow::~ShopRubyWindow() {
    if (menu_) menu_->dispose();
}

void ShopRubyWindow::update() {
    if (!menu_) return;
    menu_->update();
    menu_->draw();
}

// The answer and the layout area are both checked before the old list is touched, so an error
// thrown by either leaves menu_ as it was.
void ShopRubyWindow::setup(const nlohmann::json& result) {
    // Read first: an answer that cannot be read leaves the list the player sees.
    const std::int32_t ageGroup = ValueConversion::toInt32(ValueConversion::member(result, "age_group"));
    std::vector<Product> products = Product::listFromMenu(result);
    const platform::Rectangle* area = layout->getGuideAreaByName(CONTENTS_AREA);
    if (!area) throw platform::Error(std::string("[ShopRubyWindow] the layout ") + COMPONENT_NAME + " has no " + CONTENTS_AREA);
    double offset = 0;
    if (menu_) {
        // The offset has to be read before the old list is disposed; it is given to the new one,
        // and a first list starts at 0.
        offset = menu_->getScrollOffset();
        menu_->dispose();
        menu_.reset();
    }
    menu_ = std::make_shared<ShopRubyListController>(products, *area, ageGroup);
    menu_->setScrollOffset(offset);
    menu_->addEventListener(ShopRubyListController::SELECT,
                            [this](platform::Event& e) { dispatchEventWith(WindowEvent::TOUCH, e.data()); });
    layout->addChild(menu_->getView());
}

// Clearing menu_ after disposing it keeps the destructor and later update() calls from using a
// disposed list.
void ShopRubyWindow::dispose() {
    if (menu_) {
        menu_->dispose();
        menu_.reset();
    }
    UIWindow::dispose();
}

}  // namespace rabbit
