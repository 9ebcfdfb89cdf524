// ShopRubyListCellController: one ruby pack in the ruby shop's list: its icon, name, price and
// buy button, built from the pack each time the row comes into view. Only the buy button
// chooses (the row itself is no tap target, and a scroll does not cancel the button): it sends
// "select" with the pack when the pack can be bought or needs the birthday first; any other
// status draws the row's button and icon greyed and untouchable.
#pragma once

#include <memory>

#include "payment/Product.h"
#include "ui/layout/AbstractTableCellController.h"

namespace rabbit {

class DesignedSprite;
class SpriteButton;

class ShopRubyListCellController : public AbstractTableCellController {
public:
    static constexpr const char* SELECT = "select";
    static constexpr const char* ROW_COMPONENT = "COMPONENTS/PAYMENT_ROW";
    static constexpr const char* DEFAULT_FONT = "RocknRollStd";
    // A pack that cannot be bought: tinted towards dark grey and faded.
    static constexpr unsigned DIMMED_TINT = 0x404040;
    static constexpr double DIMMED_TINT_AMOUNT = 0.6;
    static constexpr double DIMMED_ALPHA = 0.6;

    explicit ShopRubyListCellController(Product product);

    const Product& product() const { return product_; }
    // The parts of the shown row, null while the row is out of view.
    const std::shared_ptr<DesignedSprite>& column() const { return column_; }
    const std::shared_ptr<platform::DisplayObject>& iconImage() const { return iconImage_; }
    const std::shared_ptr<SpriteButton>& buyButton() const { return buyButton_; }
    // Whether the pack's status lets its button choose it.
    bool canChoose() const;

protected:
    void onShow() override;
    void onHide() override;
    void readyToDispatchEvent() override {}
    void onCancel() override {}
    platform::Rectangle localLayout() const override { return {0, 0, 600, 140}; }

private:
    Product product_;
    std::shared_ptr<DesignedSprite> column_;
    std::shared_ptr<platform::DisplayObject> iconImage_;
    std::shared_ptr<SpriteButton> buyButton_;
};

}  // namespace rabbit
