// ShopRubyLawCellController: a legal-notice row below the ruby packs: a layout whose one button
// opens a document page of the game server in the device's browser. No event, no whole-row
// tap, and a scroll does not cancel the button. The two notices are its subclasses.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/layout/AbstractTableCellController.h"

namespace rabbit {

class DesignedSprite;
class SpriteButton;

class ShopRubyLawCellController : public AbstractTableCellController {
public:
    static inline const platform::Rectangle AREA_RECT{0, 0, 600, 140};

    // The row is the component with the named button, which opens the page `page` gives.
    ShopRubyLawCellController(std::string component, std::string buttonName, std::function<std::string()> page);

    const std::shared_ptr<DesignedSprite>& tokushoRow() const { return tokushoRow_; }
    const std::shared_ptr<SpriteButton>& tokushoButton() const { return tokushoButton_; }

protected:
    void onShow() override;
    void onHide() override;
    void readyToDispatchEvent() override {}
    void onCancel() override {}
    platform::Rectangle localLayout() const override { return AREA_RECT; }

private:
    std::string component_;
    std::string buttonName_;
    std::function<std::string()> page_;
    std::shared_ptr<DesignedSprite> tokushoRow_;
    std::shared_ptr<SpriteButton> tokushoButton_;
};

}  // namespace rabbit
