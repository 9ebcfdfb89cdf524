// StageTree: the world map of areas and nodes, built from the "STAGE_TREE" asset, and the
// queries that combine it with the player's progress (what may be entered, where to walk next,
// how far an area is cleared).
//
// One instance lives in a static of the class and is replaced by each init(); it is read-only
// afterwards. Tables keep the order in which the asset lists its keys.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/NodeRecordSource.h"
#include "stage/Area.h"
#include "stage/Node.h"

namespace rabbit {

class StageTree {
public:
    using NodePtr = std::shared_ptr<const Node>;
    using AreaPtr = std::shared_ptr<const Area>;

    // Made by the parser, which has checked the tree's invariants.
    StageTree(std::vector<NodePtr> nodes, std::vector<AreaPtr> areas);

    // Builds a new tree from the object's "tree" and "area" members and makes it the instance.
    // A tree that cannot be read fails with an error and leaves the previous instance in place.
    static void init(const nlohmann::json& stageTree);
    // The instance, or null before the first init.
    static std::shared_ptr<const StageTree> getStageTree();
    // Drops the instance (tests, and a new boot).
    static void reset();

    // The node, or null when the table has none; the null ID gives the root sentinel.
    NodePtr getNodeById(const std::optional<std::string>& nodeId) const;
    AreaPtr getAreaById(const std::string& areaId) const;

    // The queries below take IDs that exist; an ID that names nothing is a programming error.
    NodePtr getBeginNode(const std::string& areaId) const;
    NodePtr getEndNode(const std::string& areaId) const;
    // Node IDs from the area's end node up the parent chain to its begin node, end first.
    std::vector<std::string> getTrunk(const std::string& areaId) const;
    // The child on the area's trunk, else the node's first child; null when it has none.
    NodePtr getNextNode(const std::string& nodeId, const std::string& areaId) const;
    // The first area whose parent is the given one, or null.
    AreaPtr getNextArea(const std::string& areaId) const;
    // The area named by the given area's parent, or null.
    AreaPtr getPrevArea(const std::string& areaId) const;

    // Whether every ancestor below the root lets the player through: a stage when cleared, a
    // gate when opened, every other kind always. The node's own record does not count.
    bool isSelectableNode(const std::string& nodeId, const NodeRecordSource& player) const;
    bool isSelectableArea(const std::string& areaId, const NodeRecordSource& player) const;
    // Areas whose begin node is selectable, in table order; callers sort by index.
    std::vector<AreaPtr> getSelectableAreas(const NodeRecordSource& player) const;
    // Stars won over the stars the area's stages can give, 0 to 1; 0 without stages.
    double getAreaProgress(const std::string& areaId, const NodeRecordSource& player) const;
    int getNumClearedStages(const NodeRecordSource& player) const;
    int getNumPerfectClearedStages(const NodeRecordSource& player) const;

    // Every node in table order (the root sentinel is not among them) and every area.
    const std::vector<NodePtr>& nodes() const { return nodes_; }
    const std::vector<AreaPtr>& areas() const { return areas_; }

private:
    const Node& requireNode(const std::string& nodeId) const;
    const Area& requireArea(const std::string& areaId) const;
    bool passes(const Node& parent, const NodeRecordSource& player) const;

    std::vector<NodePtr> nodes_;
    std::vector<AreaPtr> areas_;
    std::unordered_map<std::string, NodePtr> nodeById_;
    std::unordered_map<std::string, AreaPtr> areaById_;
};

}  // namespace rabbit
