// LockNode: a star gate, opened through the unlock call once the player has enough stars.
#pragma once

#include <cstdint>

#include "stage/Node.h"

namespace rabbit {

class LockNode : public Node {
public:
    LockNode(std::string nodeId, std::string areaId, std::optional<std::string> parentNodeId, const TimeZone& timeZone,
             double x, double y, std::int32_t threshold)
        : Node(std::move(nodeId), std::move(areaId), NodeKind::LOCK, std::move(parentNodeId), timeZone, x, y),
          threshold(threshold) {}

    // Stars needed to open the gate.
    std::int32_t threshold;
};

}  // namespace rabbit
