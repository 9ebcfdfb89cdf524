// Product: one ruby pack of the shop menu, as the payment menu answer describes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace rabbit {

class Product {
public:
    Product(std::string key, std::string name, std::int32_t index, std::string assetID, std::string subtexture,
            std::string price, std::string status)
        : key(std::move(key)),
          name(std::move(name)),
          index(index),
          assetID(std::move(assetID)),
          subtexture(std::move(subtexture)),
          price(std::move(price)),
          status(std::move(status)) {}

    // One pack per member of the answer's "menu" object (the member's name is the key), with its
    // status from the "product_status" member of the same name, sorted by ascending index (ties
    // keep the key order). A member of the wrong type throws a platform::Error naming it; an
    // absent text reads as "", an absent index as 0, an absent status as CANNOT_BUY (a pack
    // whose status is unknown is not offered).
    static std::vector<Product> listFromMenu(const nlohmann::json& answer);

    std::string key;         // product key, sent to the server start call and the store purchase
    std::string name;        // display name
    std::int32_t index;      // sort position
    std::string assetID;     // kept with the pack
    std::string subtexture;  // icon image in the system asset group
    std::string price;       // display text, shown unchanged
    std::string status;      // a ProductStatus value
};

}  // namespace rabbit
