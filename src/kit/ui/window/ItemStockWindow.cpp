/*
 * Shows the player's items and explains the one tapped. The per-item views and stocks live in
 * infoDic_: updateUserData writes fresh stocks there, and select and resetAllView read them. On
 * each frame update reads the input, and a press first resets all views and then selects the item
 * hit, if there is one.
 */
#include "ui/window/ItemStockWindow.h"

#include "data/UserData.h"
#include "locales/Locales.h"
#include "platform/display/TextField.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/window/Badge.h"

namespace rabbit {

namespace {

// An item with no entry counts as a stock of 0; the lookup adds nothing to the player's data.
int stockOf(const UserData& userdata, const std::string& id) {
    auto it = userdata.items().find(id);
    return it == userdata.items().end() ? 0 : it->second;
}

}  // namespace

ItemStockWindow::ItemStockWindow(UserData& userdata) : AbstractItemWindow(userdata) {
    layout->part("downArrow")->setVisible(false);
    // Nothing is dragged here: the layout's drag hint, where it has one, goes too.
    if (auto hint = layout->getChildByName("hint")) hint->setVisible(false);
    titleText_->setText(Locales::text("item_stock_title"));
}

void ItemStockWindow::show() {
    for (const auto& id : itemIdList_) {
        const int stock = stockOf(userdata, id);
        auto icon = infoDic_.getIcon(id);
        // Undoes a scale that an earlier animation may have left on the icon.
        icon->setScale(1);
        icon->setVisible(stock > 0);
        placeBadge(id, stock);
    }
    // The popup is built after the base class has shown the window.
    UIWindow::show();
    // On the layout itself: the popup's place is in layout coordinates.
    buildPopup(*layout);
}

void ItemStockWindow::update() {
    updateInputs();
    stepTweens();
    // Must come before the item test below: a press clears the flag, and select sets it again when
    // the same press lands on an item.
    if (wholeInput && wholeInput->press()) itemTouch_ = false;
    if (input->press()) {
        resetAllView();
        if (auto hit = itemAt(input->touch())) select(*hit);
    }
    // The flag is still false only if the press hit no item, so lifting the finger after a tap on
    // an item leaves its explanation open.
    if (wholeInput && wholeInput->release() && !itemTouch_) {
        selectedItem_.reset();
        if (popup_) popup_->setVisible(false);
        resetAllView();
    }
}

void ItemStockWindow::select(const std::string& id) {
    selectedItem_ = id;
    itemTouch_ = true;
    auto icon = infoDic_.getIcon(id);
    auto dark = infoDic_.getDarkIcon(id);
    // A lacking item pops its dark icon, bounces the shop button and blinks the normal icon, which
    // has to be made visible first. An owned one pops its icon and badge while the dark icon
    // pulses outwards and fades from 1 to 0.
    if (infoDic_.getStockValue(id) == 0) {
        icon->setVisible(true);
        playOneShot(popTween({dark.get()}));
        playLoop(shopBounceTween());
        playLoop2(blinkTween(*icon));
    } else {
        dark->setVisible(true);
        playOneShot(popTween({icon.get(), infoDic_.getBadge(id).get()}));
        playLoop2(platform::Tween::frames(PULSE_FRAMES, platform::Easing::quadOut)
                      .fromTo(DisplayProperty::alpha(dark.get()), 1, 0)
                      .fromTo(DisplayProperty::scale(dark.get()), 1, POP_SCALE));
    }
    showPopup(id, infoDic_.getPopupLocation(id));
}

void ItemStockWindow::resetAllView() {
    // The tweens stop first, or they could overwrite the values restored below. They may stop
    // midway, so position, scale and alpha are all put back.
    stopTweens();
    buttonItemShop->setPosition(shopButtonBasePoint_.x, shopButtonBasePoint_.y);
    for (const auto& id : itemIdList_) {
        auto icon = infoDic_.getIcon(id);
        const bool owned = infoDic_.getStockValue(id) > 0;
        icon->setVisible(owned);
        icon->setAlpha(owned ? 1 : 0);
        icon->setScale(1);
        auto dark = infoDic_.getDarkIcon(id);
        dark->setScale(1);
        dark->setAlpha(1);
        // The badge may be null, so it is tested before use.
        if (auto badge = infoDic_.getBadge(id)) badge->setScale(1);
    }
}

void ItemStockWindow::updateUserData() {
    for (const auto& id : itemIdList_) {
        const int stock = stockOf(userdata, id);
        // Stored before any later tap, since select chooses its animation by this value and not by
        // the user data.
        infoDic_.setStockValue(id, stock);
        auto icon = infoDic_.getIcon(id);
        icon->setVisible(stock >= 1);
        if (stock >= 1) icon->setAlpha(1);
        if (auto badge = infoDic_.getBadge(id)) {
            badge->setNum(stock);
            // A single item shows its icon without a number: stock 0 hides both, 1 shows the icon
            // alone, 2 or more shows both.
            badge->setVisible(stock >= 2);
        }
    }
    selectedItem_.reset();
}

}  // namespace rabbit
