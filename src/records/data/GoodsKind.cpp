/*
 * Looks up the shared goods instances by goods id or by play item id. Results are references or
 * pointers to those instances, since goods are compared by address.
 */
#include "data/GoodsKind.h"

#include "utils/ValueConversion.h"

namespace rabbit {

const GoodsKind& GoodsKind::fromString(std::string_view text) {
    // A new kind has to be listed here too, or its id is rejected.
    return ValueConversion::byName<GoodsKind>(
        {&NINJIN, &RUBY, &ITEM_KASHIWA, &ITEM_ISOBE, &ITEM_ICE, &ITEM_TSUKIMI, &ITEM_KINAKO, &ALL_ITEM}, text);
}

const GoodsKind* GoodsKind::itemTypeToGoodsKind(std::string_view itemId) {
    // "skate" matches the third entry and returns ITEM_ICE.
    for (const GoodsKind* g : items())
        if (g->itemId_ == itemId) return g;
    return nullptr;
}

const std::array<const GoodsKind*, 5>& GoodsKind::items() {
    static constexpr std::array<const GoodsKind*, 5> ITEMS{&ITEM_KASHIWA, &ITEM_ISOBE, &ITEM_ICE, &ITEM_TSUKIMI,
                                                           &ITEM_KINAKO};
    return ITEMS;
}

}  // namespace rabbit
