/*
 * Builds the common part of a node and the shared root; kind and time zone are bound by reference,
 * so the objects passed in must outlive the node.
 */
#include "stage/Node.h"

namespace rabbit {

Node::Node(std::string nodeId_, std::string areaId_, const NodeKind& nodeKind_, std::optional<std::string> parentNodeId_,
           const TimeZone& timeZone_, double x_, double y_)
    : nodeId(std::move(nodeId_)),
      areaId(std::move(areaId_)),
      nodeKind(nodeKind_),
      parentNodeId(std::move(parentNodeId_)),
      timeZone(timeZone_),
      x(x_),
      y(y_) {}

const std::shared_ptr<const Node> Node::ROOT_NODE =
    std::make_shared<const Node>("", "", NodeKind::ROOT, std::nullopt, TimeZone::MORNING, 0, 0);

}  // namespace rabbit
