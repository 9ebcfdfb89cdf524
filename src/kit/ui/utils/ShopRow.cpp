/*
 * Assembles a shop row in a fixed order: component, icon, then the two texts. systemComponent
 * comes first because it throws when the system group is missing, so the icon lookup after it can
 * dereference the group.
 */
#include "ui/utils/ShopRow.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/systemComponent.h"

namespace rabbit {

ShopRow ShopRow::build(const std::string& component, const std::string& iconName, const std::string& title,
                       const std::string& cost) {
    ShopRow row;
    row.column = systemComponent(component, std::string(FONT));
    row.icon = SystemAssets::assets->getImage(iconName);
    // The pivot moves to the picture's middle, so placing it on the guide point centres it: a 60
    // by 40 icon gets pivot 30, 20.
    row.icon->setPivot(row.icon->width() / 2, row.icon->height() / 2);
    const platform::Point* guide = row.column->getGuidePointByName("guideIcon");
    if (!guide) throw platform::Error("[ShopRow] the row " + component + " has no guideIcon");
    row.icon->setPosition(guide->x, guide->y);
    row.column->addChild(row.icon);
    for (const auto& [name, text] : {std::pair{"textTitle", &title}, std::pair{"textCost", &cost}}) {
        auto field = row.column->textField(name);
        field->setText(*text);
        field->setAutoSize(platform::TextField::AUTO_SIZE_BOTH);
    }
    return row;
}

}  // namespace rabbit
