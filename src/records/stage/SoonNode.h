// SoonNode: a coming-soon mark; a tap shows a message.
#pragma once

#include "stage/Node.h"

namespace rabbit {

class SoonNode : public Node {
public:
    SoonNode(std::string nodeId, std::string areaId, std::optional<std::string> parentNodeId, const TimeZone& timeZone,
       double x, double y)
        : Node(std::move(nodeId), std::move(areaId), NodeKind::SOON, std::move(parentNodeId), timeZone, x, y) {}
};

}  // namespace rabbit
