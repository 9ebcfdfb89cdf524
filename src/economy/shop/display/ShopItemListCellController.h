// ShopItemListCellController: one offer of the item shop's list: its icon, name and price in
// rubies and the exchange button, built from the offer each time the row comes into view. By the
// offer's status: "CAN_BUY" chooses the offer; "LESS" (too few rubies) reports only the lack of
// rubies; "FULL" shows the full label and reports nothing; any other status leaves an empty slot.
#pragma once

#include <memory>

#include "shop/Commodity.h"
#include "ui/layout/AbstractTableCellController.h"

namespace rabbit {

class DesignedSprite;
class SpriteButton;

class ShopItemListCellController : public AbstractTableCellController {
public:
    static constexpr const char* SELECT = "select";
    static constexpr const char* ROW_COMPONENT = "COMPONENTS/ITEM_SHOP_ROW";
    static constexpr const char* PARAM_COMMODITY = "commodity";
    static constexpr const char* PARAM_RUBY_LESS = "rubyLess";
    static constexpr double FADED_ALPHA = 0.6;

    // The data of "select" (and of the window's "window_touch"): the chosen offer, or none when
    // the player lacks the rubies for it.
    struct Choice {
        std::shared_ptr<const Commodity> commodity;
        bool rubyLess = false;
    };

    explicit ShopItemListCellController(Commodity commodity);

    const Commodity& commodity() const { return *commodity_; }
    const std::shared_ptr<DesignedSprite>& column() const { return column_; }
    const std::shared_ptr<platform::DisplayObject>& iconImage() const { return iconImage_; }
    const std::shared_ptr<SpriteButton>& exchangeButton() const { return exchangeButton_; }
    const std::shared_ptr<platform::DisplayObject>& exchangeLabel() const { return exchangeLabel_; }
    const std::shared_ptr<platform::DisplayObject>& fullLabel() const { return fullLabel_; }

protected:
    void onShow() override;
    void onHide() override;
    void readyToDispatchEvent() override {}
    void onCancel() override {}
    void onUpdate() override {}
    platform::Rectangle localLayout() const override { return {0, 0, 600, 140}; }

private:
    std::shared_ptr<const Commodity> commodity_;
    std::shared_ptr<DesignedSprite> column_;
    std::shared_ptr<platform::DisplayObject> iconImage_;
    std::shared_ptr<SpriteButton> exchangeButton_;
    std::shared_ptr<platform::DisplayObject> exchangeLabel_;
    std::shared_ptr<platform::DisplayObject> fullLabel_;
};

}  // namespace rabbit
