// GoodsKind: the goods of the economy (stamina, rubies, the five items, the all-items present).
//
// One shared instance per value, compared by identity. The five item goods ids double as the
// server's item keys ("num_items" of answers, "spend_items" of requests), while play names the
// same items by their item ids ("skim", "balloon", ...).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rabbit {

class GoodsKind {
public:
    static const GoodsKind NINJIN;
    static const GoodsKind RUBY;
    static const GoodsKind ITEM_KASHIWA;
    static const GoodsKind ITEM_ISOBE;
    static const GoodsKind ITEM_ICE;
    static const GoodsKind ITEM_TSUKIMI;
    static const GoodsKind ITEM_KINAKO;
    static const GoodsKind ALL_ITEM;

    // The goods id; also the label of the goods' display name in the locale texts.
    std::string toString() const { return std::string(id_); }
    // The item id in play ("skim", ...), empty for goods that are not an item.
    std::string_view itemId() const { return itemId_; }

    // The upper-cased text compared with the goods ids in table order; any other text is the
    // error "Unexpected value : " followed by the upper-cased text.
    static const GoodsKind& fromString(std::string_view text);
    // The goods kind of a play item id, or null for any id but the five.
    static const GoodsKind* itemTypeToGoodsKind(std::string_view itemId);
    // The five items, in the order the server's item keys are usually listed.
    static const std::array<const GoodsKind*, 5>& items();

    bool operator==(const GoodsKind& other) const { return this == &other; }
    GoodsKind(const GoodsKind&) = delete;
    GoodsKind& operator=(const GoodsKind&) = delete;

private:
    constexpr GoodsKind(std::string_view id, std::string_view itemId) : id_(id), itemId_(itemId) {}
    std::string_view id_;
    std::string_view itemId_;
};

inline constexpr GoodsKind GoodsKind::NINJIN{"NINJIN", ""};
inline constexpr GoodsKind GoodsKind::RUBY{"RUBY", ""};
inline constexpr GoodsKind GoodsKind::ITEM_KASHIWA{"ITEM_KASHIWA", "skim"};
inline constexpr GoodsKind GoodsKind::ITEM_ISOBE{"ITEM_ISOBE", "balloon"};
inline constexpr GoodsKind GoodsKind::ITEM_ICE{"ITEM_ICE", "skate"};
inline constexpr GoodsKind GoodsKind::ITEM_TSUKIMI{"ITEM_TSUKIMI", "cloud"};
inline constexpr GoodsKind GoodsKind::ITEM_KINAKO{"ITEM_KINAKO", "pestle"};
inline constexpr GoodsKind GoodsKind::ALL_ITEM{"ALL_ITEM", ""};

}  // namespace rabbit
