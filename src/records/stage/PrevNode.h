// PrevNode: the link back to the previous area's end node.
#pragma once

#include "stage/Node.h"

namespace rabbit {

class PrevNode : public Node {
public:
    PrevNode(std::string nodeId, std::string areaId, std::optional<std::string> parentNodeId, const TimeZone& timeZone,
       double x, double y)
        : Node(std::move(nodeId), std::move(areaId), NodeKind::PREV, std::move(parentNodeId), timeZone, x, y) {}
};

}  // namespace rabbit
