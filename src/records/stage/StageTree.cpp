/*
 * Holds the current stage tree and answers questions about it, alone or together with the player's
 * records. The constructor indexes nodes and areas by ID, and the queries then follow parent links
 * upward or scan the tables in order. Many lookups and walks have no check of their own, because
 * they rest on what the parser verified: parents exist, chains end, and each area's begin node
 * lies above its end node or is that node. A tree made in another way must keep the same rules.
 */
#include "stage/StageTree.h"

#include "core/ApplicationContext.h"
#include "data/GameNodeRecordData.h"
#include "data/LockNodeRecordData.h"
#include "platform/runtime/Error.h"
#include "stage/Parser.h"

namespace rabbit {

namespace {

// The run's tree, kept by the application context.
struct CurrentTree {
    std::shared_ptr<const StageTree> tree;
};
// Returns a reference to the stored pointer itself, so init and reset change the state by writing
// through it.
std::shared_ptr<const StageTree>& instance() { return ApplicationContext::current().state<CurrentTree>().tree; }

// The result refers into the caller's JSON and is valid only as long as that object lives; init
// uses it just for the duration of the parse.
const nlohmann::json& requireMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) throw platform::Error("[StageTree] the stage tree must be an object");
    auto it = object.find(key);
    if (it == object.end()) throw platform::Error(std::string("[StageTree] the stage tree has no \"") + key + "\"");
    return *it;
}

}  // namespace

StageTree::StageTree(std::vector<NodePtr> nodes, std::vector<AreaPtr> areas)
    : nodes_(std::move(nodes)), areas_(std::move(areas)) {
    // The index is filled from the members, since the constructor's parameters have been moved
    // from by now. Tables and maps share the same objects.
    for (const auto& n : nodes_) nodeById_.emplace(n->nodeId, n);
    for (const auto& a : areas_) areaById_.emplace(a->areaId, a);
}

void StageTree::init(const nlohmann::json& stageTree) {
    auto tree = Parser::parse(requireMember(stageTree, "tree"), requireMember(stageTree, "area"));
    // Reached only when parsing succeeded. Code that still holds the pointer from getStageTree
    // keeps the earlier tree alive and unchanged.
    instance() = std::move(tree);
}

std::shared_ptr<const StageTree> StageTree::getStageTree() { return instance(); }

void StageTree::reset() { instance().reset(); }

StageTree::NodePtr StageTree::getNodeById(const std::optional<std::string>& nodeId) const {
    if (!nodeId) return Node::ROOT_NODE;
    auto it = nodeById_.find(*nodeId);
    return it == nodeById_.end() ? nullptr : it->second;
}

StageTree::AreaPtr StageTree::getAreaById(const std::string& areaId) const {
    auto it = areaById_.find(areaId);
    return it == areaById_.end() ? nullptr : it->second;
}

// The throwing counterpart of getNodeById, for queries where an unknown ID must not pass as "no
// result".
const Node& StageTree::requireNode(const std::string& nodeId) const {
    auto it = nodeById_.find(nodeId);
    if (it == nodeById_.end()) throw platform::Error("[StageTree] no node \"" + nodeId + "\"");
    return *it->second;
}

const Area& StageTree::requireArea(const std::string& areaId) const {
    auto it = areaById_.find(areaId);
    if (it == areaById_.end()) throw platform::Error("[StageTree] no area \"" + areaId + "\"");
    return *it->second;
}

StageTree::NodePtr StageTree::getBeginNode(const std::string& areaId) const {
    // The lookup cannot miss: makeArea rejects an area whose begin or end is no node.
    return nodeById_.at(requireArea(areaId).begin);
}

StageTree::NodePtr StageTree::getEndNode(const std::string& areaId) const { return nodeById_.at(requireArea(areaId).end); }

std::vector<std::string> StageTree::getTrunk(const std::string& areaId) const {
    const Area& area = requireArea(areaId);
    // The parser made sure the walk up from the end meets the begin node.
    std::vector<std::string> trunk;
    const Node* n = nodeById_.at(area.end).get();
    // For the chain a, b, c with a at the top, begin a and end c, the loop collects c and b, and
    // the begin node is added after it, giving c, b, a. The parent is dereferenced untested
    // because the walk meets the begin node before the chain ends.
    while (n->nodeId != area.begin) {
        trunk.push_back(n->nodeId);
        n = nodeById_.at(*n->parentNodeId).get();
    }
    trunk.push_back(area.begin);
    return trunk;
}

StageTree::NodePtr StageTree::getNextNode(const std::string& nodeId, const std::string& areaId) const {
    const Node& node = requireNode(nodeId);
    if (node.children.empty()) return nullptr;
    std::vector<std::string> trunk = getTrunk(areaId);
    // At most one child can match, as two siblings never lie on one parent chain. With children x
    // and y and the trunk z, y, n, node n leads to y although x is listed first. The area's end
    // node has no child on the trunk, so it leads to its first child.
    for (const auto& child : node.children)
        for (const auto& t : trunk)
            if (t == child) return nodeById_.at(child);
    return nodeById_.at(node.children.front());
}

// An unknown area ID simply matches nothing and gives null, whereas getPrevArea throws for it.
StageTree::AreaPtr StageTree::getNextArea(const std::string& areaId) const {
    for (const auto& a : areas_)
        if (a->parent && *a->parent == areaId) return a;
    return nullptr;
}

StageTree::AreaPtr StageTree::getPrevArea(const std::string& areaId) const {
    const Area& area = requireArea(areaId);
    if (!area.parent) return nullptr;
    return getAreaById(*area.parent);
}

bool StageTree::passes(const Node& parent, const NodeRecordSource& player) const {
    if (parent.nodeKind == NodeKind::GAME) {
        // A player without a record for the stage has not cleared it, so a missing record blocks
        // just as an uncleared one does. The gate below works the same way.
        auto r = player.getRecordAs<GameNodeRecordData>(parent.nodeId);
        return r && r->clear;
    }
    if (parent.nodeKind == NodeKind::LOCK) {
        auto r = player.getRecordAs<LockNodeRecordData>(parent.nodeId);
        return r && r->unlock;
    }
    return true;  // a present need not be taken, nor a movie seen
}

bool StageTree::isSelectableNode(const std::string& nodeId, const NodeRecordSource& player) const {
    const Node* n = &requireNode(nodeId);
    // The parser made sure every chain of parents ends under the root.
    while (n->parentNodeId) {
        const Node& parent = *nodeById_.at(*n->parentNodeId);
        if (!passes(parent, player)) return false;
        n = &parent;
    }
    return true;
}

bool StageTree::isSelectableArea(const std::string& areaId, const NodeRecordSource& player) const {
    return isSelectableNode(requireArea(areaId).begin, player);
}

std::vector<StageTree::AreaPtr> StageTree::getSelectableAreas(const NodeRecordSource& player) const {
    std::vector<AreaPtr> out;
    for (const auto& a : areas_)
        if (isSelectableNode(a->begin, player)) out.push_back(a);
    return out;
}

double StageTree::getAreaProgress(const std::string& areaId, const NodeRecordSource& player) const {
    int stages = 0;
    int stars = 0;
    for (const auto& n : nodes_) {
        if (n->areaId != areaId || n->nodeKind != NodeKind::GAME) continue;
        ++stages;
        // A stage without a record adds to the total but wins no stars. Two stages, one with clear
        // and noMiss set and the other unplayed, give 2 / (3 * 2), about 0.33.
        if (auto r = player.getRecordAs<GameNodeRecordData>(n->nodeId))
            stars += int(r->clear) + int(r->noMiss) + int(r->targetTime);
    }
    return stages == 0 ? 0.0 : double(stars) / (3.0 * stages);
}

int StageTree::getNumClearedStages(const NodeRecordSource& player) const {
    int count = 0;
    for (const auto& n : nodes_) {
        if (n->nodeKind != NodeKind::GAME) continue;
        auto r = player.getRecordAs<GameNodeRecordData>(n->nodeId);
        if (r && r->clear) ++count;
    }
    return count;
}

int StageTree::getNumPerfectClearedStages(const NodeRecordSource& player) const {
    int count = 0;
    for (const auto& n : nodes_) {
        if (n->nodeKind != NodeKind::GAME) continue;
        auto r = player.getRecordAs<GameNodeRecordData>(n->nodeId);
        // All three flags are needed, the same three that each count as a star in getAreaProgress.
        if (r && r->clear && r->noMiss && r->targetTime) ++count;
    }
    return count;
}

}  // namespace rabbit
