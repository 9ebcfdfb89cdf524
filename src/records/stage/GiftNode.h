// GiftNode: a present on the map, taken once through the gift call.
#pragma once

#include <cstdint>

#include "data/GoodsKind.h"
#include "stage/Node.h"

namespace rabbit {

class GiftNode : public Node {
public:
    GiftNode(std::string nodeId, std::string areaId, std::optional<std::string> parentNodeId, const TimeZone& timeZone,
             double x, double y, const GoodsKind& itemKind, std::int32_t numItems)
        : Node(std::move(nodeId), std::move(areaId), NodeKind::GIFT, std::move(parentNodeId), timeZone, x, y),
          itemKind(itemKind),
          numItems(numItems) {}

    const GoodsKind& itemKind;
    std::int32_t numItems;
};

}  // namespace rabbit
