// NextNode: the link on to the next area's begin node.
#pragma once

#include "stage/Node.h"

namespace rabbit {

class NextNode : public Node {
public:
    NextNode(std::string nodeId, std::string areaId, std::optional<std::string> parentNodeId, const TimeZone& timeZone,
       double x, double y)
        : Node(std::move(nodeId), std::move(areaId), NodeKind::NEXT, std::move(parentNodeId), timeZone, x, y) {}
};

}  // namespace rabbit
