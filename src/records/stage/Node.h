// Node: one point of the stage tree (the world map), data only; subclasses add a kind's fields.
//
// Nodes belong to the StageTree that parsed them and never change afterwards; the tree hands
// them out as shared pointers to const, so a screen may keep its node while the tree is rebuilt.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/NodeKind.h"
#include "stage/TimeZone.h"

namespace rabbit {

class Node {
public:
    Node(std::string nodeId, std::string areaId, const NodeKind& nodeKind, std::optional<std::string> parentNodeId,
         const TimeZone& timeZone, double x, double y);
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The root sentinel every parentless node hangs under: empty IDs, kind ROOT, MORNING,
    // (0, 0), no children. Compared by identity.
    static const std::shared_ptr<const Node> ROOT_NODE;

    // Also the key of the node's progress record and, for a stage, the asset ID of its level.
    std::string nodeId;
    std::string areaId;
    const NodeKind& nodeKind;
    // Null for a node that hangs under the root.
    std::optional<std::string> parentNodeId;
    const TimeZone& timeZone;
    // Whole numbers: the position on the stage-select map.
    double x;
    double y;
    // IDs of the nodes whose parent this node is; filled by the parser.
    std::vector<std::string> children;
};

}  // namespace rabbit
