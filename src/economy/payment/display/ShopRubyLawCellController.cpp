/*
 * Builds the notice row when the table shows it and lets go of it when the table hides it. In
 * between, a tap on the row's button asks the page function for an address and hands it to the
 * device's browser.
 */
#include "payment/display/ShopRubyLawCellController.h"

#include "platform/display/DisplayEvents.h"
#include "platform/display/Sprite.h"
#include "platform/native/Browser.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/systemComponent.h"

namespace rabbit {

ShopRubyLawCellController::ShopRubyLawCellController(std::string component, std::string buttonName,
                                                     std::function<std::string()> page)
    : AbstractTableCellController({}), component_(std::move(component)), buttonName_(std::move(buttonName)), page_(std::move(page)) {}

void ShopRubyLawCellController::onShow() {
    auto view = std::make_shared<platform::Sprite>();
    tokushoRow_ = systemComponent(component_, std::nullopt);
    view->addChild(tokushoRow_);
    tokushoButton_ = tokushoRow_->button(buttonName_);
    // The address is asked for at each tap instead of being kept, so the page function must stay
    // callable for as long as the cell lives.
    tokushoButton_->addEventListener(platform::DisplayEvents::TRIGGERED,
                                     [this](platform::Event&) { platform::Browser::instance().openURL(page_()); });
    _view = view;
}

void ShopRubyLawCellController::onHide() {
    tokushoRow_.reset();
    tokushoButton_.reset();
    AbstractTableCellController::onHide();
}

}  // namespace rabbit
