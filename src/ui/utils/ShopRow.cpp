/*
 * Builds one shop row from a designed component of the system asset group, adding an icon and
 * filling in two texts. A missing group, design document or icon guide stops the build with an
 * error, so no half-built row is returned.
 */
#include "ui/utils/ShopRow.h"

#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "ui/design/DesignedSprite.h"
#include "ui/design/UIDesigner.h"

namespace rabbit {

ShopRow ShopRow::build(const std::string& component, const std::string& iconName, const std::string& title,
                       const std::string& cost) {
    const auto& assets = SystemAssets::assets;
    if (!assets) throw platform::Error("[ShopRow] a shop row needs the system asset group");
    auto design = assets->getXML(SystemAssets::DESIGN_UI);
    if (!design) throw platform::Error(std::string("[ShopRow] the design document ") + SystemAssets::DESIGN_UI + " is not loaded");
    ShopRow row;
    row.column = UIDesigner::getComponent(component, *design, *assets, std::string(FONT));
    row.icon = assets->getImage(iconName);
    // With the pivot in its middle the icon is centred on the guide point, whatever its size: an
    // 80 by 60 icon gets the pivot (40, 30).
    row.icon->setPivot(row.icon->width() / 2, row.icon->height() / 2);
    const platform::Point* guide = row.column->getGuidePointByName("guideIcon");
    if (!guide) throw platform::Error("[ShopRow] the row " + component + " has no guideIcon");
    row.icon->setPosition(guide->x, guide->y);
    row.column->addChild(row.icon);
    // The pairs hold pointers to the caller's strings, which spares copying them and is sound
    // because the loop ends before build() returns.
    for (const auto& [name, text] : {std::pair{"textTitle", &title}, std::pair{"textCost", &cost}}) {
        auto field = row.column->textField(name);
        field->setText(*text);
        field->setAutoSize(platform::TextField::AUTO_SIZE_BOTH);
    }
    return row;
}

}  // namespace rabbit
