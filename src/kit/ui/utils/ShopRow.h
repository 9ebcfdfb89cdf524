// ShopRow: the common part of a shop list's row: the row component built from the system
// group's design document in the shops' font, the goods' icon centred on the row's "guideIcon"
// and laid over it, and the name and price in "textTitle" and "textCost", each sized to its text.
#pragma once

#include <memory>
#include <string>

namespace platform {
class Image;
}

namespace rabbit {

class DesignedSprite;

struct ShopRow {
    static constexpr const char* FONT = "RocknRollStd";

    // A design document that is not loaded, or a row without one of those parts, is an error
    // naming it.
    static ShopRow build(const std::string& component, const std::string& iconName, const std::string& title,
                         const std::string& cost);

    std::shared_ptr<DesignedSprite> column;
    std::shared_ptr<platform::Image> icon;
};

}  // namespace rabbit
