/*
 * Shows one shop offer as a row whose button behaves by the offer's status. The row is built on
 * show and dropped on hide, while the offer is held behind a shared pointer that also travels in
 * the choice event. A listener is attached only for the two statuses that report something, and
 * each build starts from a fresh row, so no branch has to undo another.
 */
#include "shop/display/ShopItemListCellController.h"

#include <string>

#include "platform/display/DisplayEvents.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/runtime/Error.h"
#include "shop/CommodityStatus.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/ShopRow.h"

namespace rabbit {

namespace {

// Finds a named part on the button's face. A face that is no container and a missing child both
// end in the same error, so a layout without the label fails when the row is shown and callers
// need no null check.
std::shared_ptr<platform::DisplayObject> label(const SpriteButton& button, const char* name) {
    auto* face = dynamic_cast<platform::DisplayObjectContainer*>(button.contents().get());
    auto child = face ? face->getChildByName(name) : nullptr;
    if (!child) throw platform::Error(std::string("[ShopItemListCellController] the exchange button has no ") + name);
    return child;
}

}  // namespace

// The base takes its copy first; the parameter is then moved into a shared constant offer, which a
// receiver of the choice can keep after this cell is gone.
ShopItemListCellController::ShopItemListCellController(Commodity commodity)
    : AbstractTableCellController(commodity), commodity_(std::make_shared<const Commodity>(std::move(commodity))) {}

void ShopItemListCellController::onShow() {
    ShopRow row = ShopRow::build(ROW_COMPONENT, commodity_->icon_id, commodity_->name, std::to_string(commodity_->price));
    column_ = row.column;
    iconImage_ = row.icon;
    exchangeButton_ = column_->button("buttonExchange");
    exchangeLabel_ = label(*exchangeButton_, "labelExchange");
    fullLabel_ = label(*exchangeButton_, "labelFull");
    const std::string& status = commodity_->status;
    if (status == CommodityStatus::CAN_BUY) {
        fullLabel_->setVisible(false);
        exchangeButton_->addEventListener(platform::DisplayEvents::TRIGGERED,
                                          [this](platform::Event&) { dispatchEventWith(SELECT, Choice{commodity_, false}); });
    } else if (status == CommodityStatus::FULL) {
        // Still pressed and released like any button, but nothing is chosen.
        exchangeButton_->setAlpha(FADED_ALPHA);
        exchangeLabel_->setVisible(false);
    } else if (status == CommodityStatus::LESS) {
        exchangeButton_->setAlpha(FADED_ALPHA);
        fullLabel_->setVisible(false);
        // The button stays live although it looks faded: the tap sends no offer, only the flag
        // that rubies are lacking.
        exchangeButton_->addEventListener(platform::DisplayEvents::TRIGGERED,
                                          [this](platform::Event&) { dispatchEventWith(SELECT, Choice{nullptr, true}); });
    } else {
        // Not offered: an empty slot of the row's height.
        column_->setVisible(false);
    }
    _view = column_;
}

void ShopItemListCellController::onHide() {
    column_.reset();
    iconImage_.reset();
    exchangeButton_.reset();
    exchangeLabel_.reset();
    fullLabel_.reset();
    AbstractTableCellController::onHide();
}

}  // namespace rabbit
