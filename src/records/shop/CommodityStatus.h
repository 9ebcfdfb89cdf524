// CommodityStatus: whether an item-shop offer can be taken, as the menu answer says; compared by
// value. An offer with any other status is not shown.
#pragma once

#include <string_view>

namespace rabbit {

class CommodityStatus {
public:
    // The exchange button works; a tap asks before buying.
    static constexpr std::string_view CAN_BUY = "CAN_BUY";
    // The player's stock of the item is full: drawn faded, does not react.
    static constexpr std::string_view FULL = "FULL";
    // Too few rubies: drawn faded; a tap offers the ruby shop.
    static constexpr std::string_view LESS = "LESS";

    static bool isKnown(std::string_view status) { return status == CAN_BUY || status == FULL || status == LESS; }
};

}  // namespace rabbit
