// GameNode: a playable stage of the map.
#pragma once

#include <cstdint>

#include "stage/GameKind.h"
#include "stage/Node.h"

namespace rabbit {

class GameNode : public Node {
public:
    GameNode(std::string nodeId, std::string areaId, std::optional<std::string> parentNodeId, const TimeZone& timeZone,
             double x, double y, std::string nodeName, const GameKind& gameKind, std::int32_t targetTime,
             std::int32_t retryVMoney)
        : Node(std::move(nodeId), std::move(areaId), NodeKind::GAME, std::move(parentNodeId), timeZone, x, y),
          nodeName(std::move(nodeName)),
          gameKind(gameKind),
          targetTime(targetTime),
          retryVMoney(retryVMoney) {}

    std::string nodeName;
    const GameKind& gameKind;
    // Seconds; a clear within it wins the target-time star.
    std::int32_t targetTime;
    // Ruby price of a continue.
    std::int32_t retryVMoney;
};

}  // namespace rabbit
