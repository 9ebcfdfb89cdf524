// EventNode: a story movie, played once; the event call marks it seen.
#pragma once

#include "stage/Node.h"

namespace rabbit {

class EventNode : public Node {
public:
    EventNode(std::string nodeId, std::string areaId, std::optional<std::string> parentNodeId, const TimeZone& timeZone,
       double x, double y)
        : Node(std::move(nodeId), std::move(areaId), NodeKind::EVENT, std::move(parentNodeId), timeZone, x, y) {}
};

}  // namespace rabbit
