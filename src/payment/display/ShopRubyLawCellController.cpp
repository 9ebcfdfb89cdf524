/*
 * Builds a table row from a named design component and lets one button in it open a web page. The
 * constructor only stores the component name, the button name and the page function; onShow makes
 * the view from them, and onHide drops the row and button again.
 */
#include "payment/display/ShopRubyLawCellController.h"

#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Sprite.h"
#include "platform/native/Browser.h"
#include "platform/runtime/Error.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/design/UIDesigner.h"

namespace rabbit {

ShopRubyLawCellController::ShopRubyLawCellController(std::string component, std::string buttonName,
                                                     std::function<std::string()> page)
    : AbstractTableCellController({}), component_(std::move(component)), buttonName_(std::move(buttonName)), page_(std::move(page)) {}

void ShopRubyLawCellController::onShow() {
    // The asset group and the design document must both be loaded before a row is shown; otherwise
    // this throws.
    const auto& assets = SystemAssets::assets;
    if (!assets) throw platform::Error("[ShopRubyLawCellController] a notice row needs the system asset group");
    auto design = assets->getXML(SystemAssets::DESIGN_UI);
    if (!design) throw platform::Error(std::string("[ShopRubyLawCellController] the design document ") + SystemAssets::DESIGN_UI + " is not loaded");
    auto view = std::make_shared<platform::Sprite>();
    tokushoRow_ = UIDesigner::getComponent(component_, *design, *assets, std::nullopt);
    view->addChild(tokushoRow_);
    tokushoButton_ = tokushoRow_->button(buttonName_);
    // page_ is called at each tap, not when the row is built, so the address is the one valid at
    // that moment.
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
