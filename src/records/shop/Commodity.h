// Commodity: one offer of the item shop (items bought with rubies), as the item shop menu
// answer ("api/shop_item/menu") lists it, with its status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rabbit {

class Commodity {
public:
    Commodity(std::string key, std::string name, std::int32_t index, std::string icon_id, std::int32_t price,
              std::vector<std::string> contents, std::string status);

    // One offer per member of the answer's "menu" object, the member's name being the key and
    // its status the member of "commodity_status" with the same key ("" when it has none);
    // sorted by ascending index, offers of equal index in the menu's order. An answer without
    // "menu" gives no offer; a member of the wrong type is an error naming it.
    static std::vector<Commodity> fromMenuAnswer(const nlohmann::json& answer);

    // Whether the shop shows the offer: its status is one of CommodityStatus's three.
    bool isShown() const;

    // Offer id; sent as "commodity_id" when bought.
    std::string key;
    // Display name; also the argument of the buy question and the bought notice.
    std::string name;
    // Sort position in the shop.
    std::int32_t index;
    // Icon image in the system asset group.
    std::string icon_id;
    // Rubies; sent as "use_vmoney".
    std::int32_t price;
    // A copy of the entry's "contents" array.
    std::vector<std::string> contents;
    // A CommodityStatus value, or another text the shop does not show.
    std::string status;
};

}  // namespace rabbit
