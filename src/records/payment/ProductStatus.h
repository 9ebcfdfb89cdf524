// ProductStatus: whether a ruby pack of the shop can be bought, compared by value.
#pragma once

namespace rabbit {

struct ProductStatus {
    // The buy button is enabled; a tap starts the purchase chain.
    static constexpr const char* CAN_BUY = "CAN_BUY";
    // The row is dimmed and its button does not react.
    static constexpr const char* CANNOT_BUY = "CANNOT_BUY";
    // The chain first asks for the player's birthday.
    static constexpr const char* AGE_AUTH = "AGE_AUTH";
};

}  // namespace rabbit
