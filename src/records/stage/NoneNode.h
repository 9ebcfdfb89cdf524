// NoneNode: a plain path point of the map; nothing happens on tap.
#pragma once

#include "stage/Node.h"

namespace rabbit {

class NoneNode : public Node {
public:
    NoneNode(std::string nodeId, std::string areaId, std::optional<std::string> parentNodeId, const TimeZone& timeZone,
       double x, double y)
        : Node(std::move(nodeId), std::move(areaId), NodeKind::NONE, std::move(parentNodeId), timeZone, x, y) {}
};

}  // namespace rabbit
