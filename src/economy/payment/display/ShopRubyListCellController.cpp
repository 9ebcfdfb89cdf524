/*
 * Turns one pack into a visible row on show and drops the row's parts again on hide, while the
 * pack itself stays with the cell. The status is read once per build: it decides between a button
 * that sends the pack to its listeners and a greyed row without a listener.
 */
#include "payment/display/ShopRubyListCellController.h"

#include "payment/ProductStatus.h"
#include "platform/display/FragmentFilter.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/ShopRow.h"

namespace rabbit {

// The base is initialised before the member, so it gets the pack while it is still whole; only
// then is the parameter moved.
ShopRubyListCellController::ShopRubyListCellController(Product product)
    : AbstractTableCellController(product), product_(std::move(product)) {}

bool ShopRubyListCellController::canChoose() const {
    return product_.status == ProductStatus::CAN_BUY || product_.status == ProductStatus::AGE_AUTH;
}

void ShopRubyListCellController::onShow() {
    ShopRow row = ShopRow::build(ROW_COMPONENT, product_.subtexture, product_.name, product_.price);
    column_ = row.column;
    iconImage_ = row.icon;
    buyButton_ = column_->button("buttonExchange");
    if (canChoose()) {
        buyButton_->addEventListener(platform::DisplayEvents::TRIGGERED,
                                     [this](platform::Event&) { dispatchEventWith(SELECT, product_); });
    } else {
        buyButton_->setTouchable(false);
        // Button and icon each get a filter object of their own; name and price keep their normal
        // look.
        for (platform::DisplayObject* o : {static_cast<platform::DisplayObject*>(buyButton_.get()), iconImage_.get()}) {
            auto filter = std::make_shared<platform::ColorMatrixFilter>();
            filter->matrix().tint(DIMMED_TINT, DIMMED_TINT_AMOUNT);
            o->setFilter(filter);
            o->setAlpha(DIMMED_ALPHA);
        }
    }
    _view = column_;
}

void ShopRubyListCellController::onHide() {
    column_.reset();
    iconImage_.reset();
    buyButton_.reset();
    AbstractTableCellController::onHide();
}

}  // namespace rabbit
