/*
 * Builds a StageTree from two JSON objects, one of nodes and one of areas, both keyed by ID. Nodes
 * are made first, then their parent IDs are resolved and each node is listed among its parent's
 * children, then the parent chains are checked for loops, and last the areas are made. The order
 * matters: the loop check looks up parents without testing that they exist, and the walk in
 * makeArea ends only because loops are already ruled out. A failed check throws, so the caller
 * gets either a complete tree or none.
 */
#include "stage/Parser.h"

#include <cmath>
#include <unordered_map>

#include "data/GoodsKind.h"
#include "utils/ValueConversion.h"
#include "platform/runtime/Error.h"
#include "stage/EventNode.h"
#include "stage/GameNode.h"
#include "stage/GiftNode.h"
#include "stage/LockNode.h"
#include "stage/NextNode.h"
#include "stage/NoneNode.h"
#include "stage/PrevNode.h"
#include "stage/SoonNode.h"

namespace rabbit {

namespace {

using Json = nlohmann::json;
using VC = ValueConversion;

// A gift whose contents list exactly this many entries is one of each item.
constexpr std::size_t ALL_ITEM_ENTRIES = 5;

// Since this never returns, callers may dereference an optional or a pointer straight after the
// test that calls it.
[[noreturn]] void fail(const std::string& message) { throw platform::Error("[StageTree] " + message); }

std::string nodeWhere(const std::string& id) { return "[StageTree] node \"" + id + "\""; }

// A map coordinate: a number or numeric text, cut toward zero; anything else is 0.
double coordinate(const Json& object, const char* key) {
    // NaN and infinity both fail the finite test and become 0. Otherwise the fraction is dropped:
    // 12.7 gives 12 and -12.7 gives -12, while -0.4 truncates to -0 and ends as 0.
    double v = VC::toNumber(VC::member(object, key));
    if (!std::isfinite(v)) return 0;
    return std::trunc(v) + 0.0;  // + 0.0 turns -0 into 0
}

// A missing kind is an error of its own that names the node; it does not fall back to NONE.
const NodeKind& kindOf(const Json& object, const std::string& id) {
    auto text = VC::optionalText(object, "node_kind", nodeWhere(id));
    if (!text) fail("node \"" + id + "\" has no \"node_kind\"");
    return NodeKind::fromString(*text);
}

// The reference is to one of the shared TimeZone instances, so it stays valid after the JSON is
// gone.
const TimeZone& timeZoneOf(const Json& object, const std::string& id) {
    auto text = VC::optionalText(object, "time_zone", nodeWhere(id));
    if (!text) fail("node \"" + id + "\" has no \"time_zone\"");
    return TimeZone::fromString(*text);
}

// The gift is described by the first entry of the contents alone: the count comes from there, and
// so does the kind unless the number of entries marks it as one of each item.
std::shared_ptr<Node> makeGift(const Json& object, const std::string& id, std::string areaId,
                               std::optional<std::string> parent, const TimeZone& tz, double x, double y) {
    const Json* contents = VC::member(object, "contents");
    if (!contents || !contents->is_array() || contents->empty())
        fail("gift node \"" + id + "\" needs a non-empty \"contents\" array");
    const Json& first = contents->front();
    std::int32_t count = VC::toInt32(VC::member(first, "num_items"));
    // This test comes before the kind is read, so a list of five entries needs no "item_kind".
    // With one entry, or any other number but five, the first entry must name its kind.
    if (contents->size() == ALL_ITEM_ENTRIES)
        return std::make_shared<GiftNode>(id, std::move(areaId), std::move(parent), tz, x, y, GoodsKind::ALL_ITEM, count);
    auto kindText = VC::optionalText(first, "item_kind", nodeWhere(id) + " contents");
    if (!kindText) fail("gift node \"" + id + "\" names no \"item_kind\"");
    return std::make_shared<GiftNode>(id, std::move(areaId), std::move(parent), tz, x, y,
                                      GoodsKind::fromString(*kindText), count);
}

// Reads the fields common to all kinds first, then picks the class by kind. The area ID and the
// parent are moved into the new node; that is sound because each branch returns, so no later
// branch sees the emptied values.
std::shared_ptr<Node> makeNode(const std::string& id, const Json& object) {
    if (!object.is_object()) fail("node \"" + id + "\" is not an object");
    const std::string where = nodeWhere(id);
    std::string areaId = VC::optionalText(object, "area_id", where).value_or("");
    double x = coordinate(object, "x");
    double y = coordinate(object, "y");
    const NodeKind& kind = kindOf(object, id);
    std::optional<std::string> parent = VC::optionalText(object, "parent", where);
    const TimeZone& tz = timeZoneOf(object, id);

    if (kind == NodeKind::GAME) {
        auto kindText = VC::optionalText(object, "game_kind", where);
        if (!kindText) fail("game node \"" + id + "\" has no \"game_kind\"");
        return std::make_shared<GameNode>(id, std::move(areaId), std::move(parent), tz, x, y,
                                          VC::optionalText(object, "node_name", where).value_or(""),
                                          GameKind::fromString(*kindText), VC::parseInt(VC::member(object, "target_time")),
                                          VC::parseInt(VC::member(object, "retry_vmoney")));
    }
    if (kind == NodeKind::GIFT) return makeGift(object, id, std::move(areaId), std::move(parent), tz, x, y);
    if (kind == NodeKind::LOCK)
        return std::make_shared<LockNode>(id, std::move(areaId), std::move(parent), tz, x, y,
                                          VC::parseInt(VC::member(object, "threshold")));
    if (kind == NodeKind::EVENT) return std::make_shared<EventNode>(id, std::move(areaId), std::move(parent), tz, x, y);
    if (kind == NodeKind::PREV) return std::make_shared<PrevNode>(id, std::move(areaId), std::move(parent), tz, x, y);
    if (kind == NodeKind::NEXT) return std::make_shared<NextNode>(id, std::move(areaId), std::move(parent), tz, x, y);
    if (kind == NodeKind::SOON) return std::make_shared<SoonNode>(id, std::move(areaId), std::move(parent), tz, x, y);
    // Only NONE gets here: the seven other kinds that fromString can yield are handled above, and
    // it never yields ROOT.
    return std::make_shared<NoneNode>(id, std::move(areaId), std::move(parent), tz, x, y);
}

// Every ancestor chain must end at a parentless node; a loop would make every walk endless.
// Marks each node once: 0 not seen, 1 on the chain being walked, 2 known to reach the root.
void checkNoLoops(const std::vector<std::shared_ptr<Node>>& nodes,
                  const std::unordered_map<std::string, std::shared_ptr<Node>>& byId) {
    std::unordered_map<const Node*, int> mark;
    std::vector<const Node*> chain;
    for (const auto& start : nodes) {
        chain.clear();
        const Node* n = start.get();
        // Climbs until it runs out of parents or meets a marked node. With links A to B to C and C
        // back to A, the walk marks all three 1 and stops at A again, whose mark 1 shows the loop.
        while (n && mark[n] == 0) {
            mark[n] = 1;
            chain.push_back(n);
            // The lookup cannot miss, because parse has already rejected parents that name no
            // node.
            n = n->parentNodeId ? byId.at(*n->parentNodeId).get() : nullptr;
        }
        if (n && mark[n] == 1) fail("the parent links of node \"" + n->nodeId + "\" loop");
        // Marking the whole chain 2 lets later walks stop as soon as they join it, so the work
        // grows with the number of nodes and not with the length of all chains together.
        for (const Node* c : chain) mark[c] = 2;
    }
}

// Must run after checkNoLoops. The area's own parent is stored without being looked up here;
// StageTree::getPrevArea gives null when it names no area.
std::shared_ptr<const Area> makeArea(const std::string& id, const Json& object,
                                     const std::unordered_map<std::string, std::shared_ptr<Node>>& byId) {
    if (!object.is_object()) fail("area \"" + id + "\" is not an object");
    const std::string where = "[StageTree] area \"" + id + "\"";
    auto area = std::make_shared<const Area>(id, VC::optionalText(object, "parent", where),
                                             VC::parseInt(VC::member(object, "index")),
                                             VC::requiredText(object, "begin", where), VC::requiredText(object, "end", where));
    auto begin = byId.find(area->begin);
    auto end = byId.find(area->end);
    if (begin == byId.end()) fail("area \"" + id + "\" begins at \"" + area->begin + "\", which is no node");
    if (end == byId.end()) fail("area \"" + id + "\" ends at \"" + area->end + "\", which is no node");
    // The trunk runs from the end node up to the begin node; the begin node must be on the way.
    const Node* n = end->second.get();
    // When begin and end are the same node the loop body never runs, and the trunk is that single
    // node.
    while (n->nodeId != area->begin) {
        if (!n->parentNodeId)
            fail("area \"" + id + "\": begin node \"" + area->begin + "\" is neither its end node \"" + area->end +
                 "\" nor one of its ancestors");
        n = byId.at(*n->parentNodeId).get();
    }
    return area;
}

}  // namespace

std::shared_ptr<StageTree> Parser::parse(const Json& tree, const Json& area) {
    if (!tree.is_object()) fail("\"tree\" must be an object");
    if (!area.is_object()) fail("\"area\" must be an object");

    std::vector<std::shared_ptr<Node>> nodes;
    std::unordered_map<std::string, std::shared_ptr<Node>> byId;
    nodes.reserve(tree.size());
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        auto node = makeNode(it.key(), it.value());
        // The map takes its own shared pointer before the vector's entry is moved in, so both
        // refer to the same node.
        byId.emplace(it.key(), node);
        nodes.push_back(std::move(node));
    }

    // A second pass is needed because a child may come before its parent in the table. Children
    // are appended in table order, which decides the "first child" that StageTree::getNextNode
    // falls back to.
    for (const auto& node : nodes) {
        if (!node->parentNodeId) continue;
        auto parent = byId.find(*node->parentNodeId);
        if (parent == byId.end())
            fail("node \"" + node->nodeId + "\" names the parent \"" + *node->parentNodeId + "\", which is no node");
        parent->second->children.push_back(node->nodeId);
    }
    checkNoLoops(nodes, byId);

    std::vector<std::shared_ptr<const Area>> areas;
    for (auto it = area.begin(); it != area.end(); ++it) areas.push_back(makeArea(it.key(), it.value(), byId));

    // The nodes are handed over as pointers to const: the children lists were the last thing to
    // change, and the tree shares these nodes without copying them.
    return std::make_shared<StageTree>(std::vector<StageTree::NodePtr>(nodes.begin(), nodes.end()), std::move(areas));
}

}  // namespace rabbit
