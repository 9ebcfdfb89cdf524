/*
 * Keeps one record of views and values per item id. The constructor fills in the names, messages
 * and explanation frames from ItemTable; icons, badges, places and stocks are set later by the
 * users of the list. Each getter and setter goes through info, which creates a missing record, so
 * no call fails on an unknown id: it reads the defaults instead.
 */
#include "ui/window/ItemUIInfoList.h"

#include <limits>

#include "locales/Locales.h"
#include "platform/display/DisplayObject.h"
#include "ui/window/Badge.h"
#include "ui/window/ItemTable.h"

namespace rabbit {

// The defaults are what a getter returns before its setter has run: null views, empty texts, stock
// 0 and not forbidden.
struct ItemUIInfoList::ItemUIInfo {
    std::shared_ptr<platform::DisplayObject> icon;
    std::shared_ptr<platform::DisplayObject> darkIcon;
    std::shared_ptr<Badge> badge;
    platform::Point popupLocation;
    std::string popupMessage;
    std::string itemName;
    int explainFrame = 0;
    // Not-a-number marks a value not yet set, since 0 could be a real position. Test it with
    // std::isnan: a comparison with == is false even against itself.
    double fukidashiHigeX = std::numeric_limits<double>::quiet_NaN();
    int stock = 0;
    bool forbidden = false;
    std::shared_ptr<platform::DisplayObject> forbiddenImage;
};

// The texts are looked up once here, so a list made earlier keeps the words it was built with if
// the language changes.
ItemUIInfoList::ItemUIInfoList() {
    for (const ItemTable::Entry& e : ItemTable::ITEMS) {
        setItemName(e.itemId, Locales::text(e.nameLabel));
        setPopupMessage(e.itemId, Locales::text(e.messageLabel));
        setExplainFrame(e.itemId, e.explainFrame);
    }
}

// Defined here because destroying the records needs the full ItemUIInfo, which is declared above
// in this source.
ItemUIInfoList::~ItemUIInfoList() = default;

// The map gives an empty slot for a new id, and the record is made on first use. Getters come this
// way too, so a mistyped id leaves a blank record behind without any error; this is also why they
// are not const.
ItemUIInfoList::ItemUIInfo& ItemUIInfoList::info(const std::string& id) {
    auto& slot = infos_[id];
    if (!slot) slot = std::make_unique<ItemUIInfo>();
    return *slot;
}

void ItemUIInfoList::setIcon(const std::string& id, std::shared_ptr<platform::DisplayObject> icon) { info(id).icon = std::move(icon); }
// Null until setIcon has run for this id, so a caller must be sure of that before using the
// result. The dark icon, the badge and the forbidden image behave alike.
std::shared_ptr<platform::DisplayObject> ItemUIInfoList::getIcon(const std::string& id) { return info(id).icon; }
void ItemUIInfoList::setDarkIcon(const std::string& id, std::shared_ptr<platform::DisplayObject> icon) {
    info(id).darkIcon = std::move(icon);
}
std::shared_ptr<platform::DisplayObject> ItemUIInfoList::getDarkIcon(const std::string& id) { return info(id).darkIcon; }
void ItemUIInfoList::setBadge(const std::string& id, std::shared_ptr<Badge> badge) { info(id).badge = std::move(badge); }
std::shared_ptr<Badge> ItemUIInfoList::getBadge(const std::string& id) { return info(id).badge; }
// Stores the number and nothing more: the badge and the icon's visibility are for the caller to
// update.
void ItemUIInfoList::setStockValue(const std::string& id, int stock) { info(id).stock = stock; }
int ItemUIInfoList::getStockValue(const std::string& id) { return info(id).stock; }
void ItemUIInfoList::setPopupLocation(const std::string& id, platform::Point location) { info(id).popupLocation = location; }
// Returned by value, so changing the result does not move the stored place.
platform::Point ItemUIInfoList::getPopupLocation(const std::string& id) { return info(id).popupLocation; }
void ItemUIInfoList::setItemName(const std::string& id, std::string name) { info(id).itemName = std::move(name); }
std::string ItemUIInfoList::getItemName(const std::string& id) { return info(id).itemName; }
void ItemUIInfoList::setExplainFrame(const std::string& id, int frame) { info(id).explainFrame = frame; }
int ItemUIInfoList::getExplainFrame(const std::string& id) { return info(id).explainFrame; }
void ItemUIInfoList::setPopupMessage(const std::string& id, std::string message) { info(id).popupMessage = std::move(message); }
std::string ItemUIInfoList::getPopupMessage(const std::string& id) { return info(id).popupMessage; }
void ItemUIInfoList::setFukidashiHigeX(const std::string& id, double x) { info(id).fukidashiHigeX = x; }
double ItemUIInfoList::getFukidashiHigeX(const std::string& id) { return info(id).fukidashiHigeX; }
// Sets the flag alone; the forbidden image is neither shown nor hidden by it.
void ItemUIInfoList::setForbidden(const std::string& id, bool forbidden) { info(id).forbidden = forbidden; }
bool ItemUIInfoList::getForbidden(const std::string& id) { return info(id).forbidden; }
void ItemUIInfoList::setForbiddenImage(const std::string& id, std::shared_ptr<platform::DisplayObject> image) {
    info(id).forbiddenImage = std::move(image);
}
std::shared_ptr<platform::DisplayObject> ItemUIInfoList::getForbiddenImage(const std::string& id) { return info(id).forbiddenImage; }

}  // namespace rabbit
