/*
 * Turns progress entries into typed records and keeps them in one map, which readProgressList and
 * setRecord overwrite and updateRecord merges into. A change swaps the shared pointer in the map,
 * so a record handed out earlier keeps its contents. The stage tree is consulted only when the map
 * has nothing for a node, so it must be loaded before the first lookup or merge of such a node.
 * updateRecord starts from getRecord, which supplies a default of the node's own type for a first
 * result to merge with.
 */
#include "data/PlayerProgressData.h"

#include <cmath>
#include <utility>
#include <vector>

#include "data/EventNodeRecordData.h"
#include "data/GameNodeRecordData.h"
#include "data/GiftNodeRecordData.h"
#include "data/LockNodeRecordData.h"
#include "utils/ValueConversion.h"
#include "platform/runtime/Error.h"
#include "stage/NodeKind.h"
#include "stage/StageTree.h"

namespace rabbit {

namespace {

using Json = nlohmann::json;
using VC = ValueConversion;
using RecordPtr = std::shared_ptr<const NodeRecordData>;

// Ends the kind chains of recordOfEntry and getRecord; being noreturn, it lets both finish without
// a return value. A list entry passes null for nodeId.
[[noreturn]] void unexpectedKind(const NodeKind& kind, const std::string* nodeId) {
    std::string message = "Unexpected nodeKind : " + kind.toString();
    if (nodeId) message += ", nodeId : " + *nodeId;
    throw platform::Error(message);
}

// The best clear time of a progress entry. An entry without a usable "clear_time" has no best
// time, which the record writes as its default, not as a clear in 0 seconds.
double clearTimeOf(const Json& entry) {
    const Json* v = VC::member(entry, "clear_time");
    double n = VC::toNumber(v);
    // Null is tested on its own, so it ends at NO_TIME whatever number the conversion makes of it.
    // A finite 0 passes and counts as a real time.
    if (!v || v->is_null() || !std::isfinite(n)) return GameNodeRecordData::NO_TIME;
    return VC::toInt32(n);
}

RecordPtr recordOfEntry(const Json& entry, std::size_t index) {
    const std::string where = "[PlayerProgressData] progress entry " + std::to_string(index);
    auto kindText = VC::optionalText(entry, "node_kind", where);
    if (!kindText) throw platform::Error(where + " has no \"node_kind\"");
    // The kind alone decides which members are read: an entry of kind LOCK that also carries
    // "gift" has that member ignored.
    const NodeKind& kind = NodeKind::fromString(*kindText);
    if (kind == NodeKind::GAME)
        return std::make_shared<GameNodeRecordData>(
            VC::truth(VC::member(entry, "achievement_clear")), clearTimeOf(entry), VC::toInt32(VC::member(entry, "num_miss")),
            VC::truth(VC::member(entry, "achievement_no_miss")), VC::truth(VC::member(entry, "achievement_target_time")));
    if (kind == NodeKind::GIFT) return std::make_shared<GiftNodeRecordData>(VC::truth(VC::member(entry, "gift")));
    if (kind == NodeKind::LOCK) return std::make_shared<LockNodeRecordData>(VC::truth(VC::member(entry, "unlock")));
    if (kind == NodeKind::EVENT) return std::make_shared<EventNodeRecordData>(VC::truth(VC::member(entry, "event")));
    unexpectedKind(kind, nullptr);
}

// betterRecord(next, current) when both are records of type R; null when they are not.
template <class R> RecordPtr mergedAs(const NodeRecordData& next, const NodeRecordData& current) {
    // Casting pointers gives null on a mismatch instead of throwing, so updateRecord can try one
    // type after another.
    auto* a = dynamic_cast<const R*>(&next);
    auto* b = dynamic_cast<const R*>(&current);
    if (!a || !b) return nullptr;
    return std::make_shared<R>(R::betterRecord(*a, *b));
}

}  // namespace

bool PlayerProgressData::recordExists(const std::string& nodeId) const { return records_.count(nodeId) != 0; }

RecordPtr PlayerProgressData::getRecord(const std::string& nodeId) const {
    auto it = records_.find(nodeId);
    // A stored record is returned without asking the tree, even if the tree would give the node
    // another kind.
    if (it != records_.end()) return it->second;
    auto tree = StageTree::getStageTree();
    if (!tree) throw platform::Error("[PlayerProgressData] no stage tree to find the kind of node \"" + nodeId + "\"");
    auto node = tree->getNodeById(nodeId);
    if (!node) throw platform::Error("[PlayerProgressData] the stage tree has no node \"" + nodeId + "\"");
    const NodeKind& kind = node->nodeKind;
    if (kind == NodeKind::GAME) return std::make_shared<GameNodeRecordData>();
    if (kind == NodeKind::GIFT) return std::make_shared<GiftNodeRecordData>();
    if (kind == NodeKind::LOCK) return std::make_shared<LockNodeRecordData>();
    if (kind == NodeKind::EVENT) return std::make_shared<EventNodeRecordData>();
    unexpectedKind(kind, &nodeId);
}

void PlayerProgressData::setRecord(const std::string& nodeId, RecordPtr record) {
    // Null must stay out of the map, because updateRecord dereferences what getRecord returns.
    if (!record) throw platform::Error("[PlayerProgressData] setRecord of node \"" + nodeId + "\" without a record");
    records_[nodeId] = std::move(record);
}

void PlayerProgressData::updateRecord(const std::string& nodeId, const NodeRecordData& record) {
    // Holding the pointer keeps a default record alive through the merge, as the map does not own
    // it.
    RecordPtr current = getRecord(nodeId);
    // At most one of the four attempts fits. An opened gate merged into a lock record gives an
    // opened lock record; a game result against a lock record fails all four and throws before the
    // map is touched.
    RecordPtr merged = mergedAs<GameNodeRecordData>(record, *current);
    if (!merged) merged = mergedAs<GiftNodeRecordData>(record, *current);
    if (!merged) merged = mergedAs<LockNodeRecordData>(record, *current);
    if (!merged) merged = mergedAs<EventNodeRecordData>(record, *current);
    if (!merged) throw platform::Error("updateRecord nodeId : " + nodeId);
    records_[nodeId] = std::move(merged);
}

void PlayerProgressData::readProgressList(const Json& progress) {
    if (!progress.is_array()) throw platform::Error("[PlayerProgressData] \"progress\" must be an array");
    std::vector<std::pair<std::string, RecordPtr>> read;
    read.reserve(progress.size());
    for (std::size_t i = 0; i < progress.size(); ++i) {
        const Json& entry = progress[i];
        if (!entry.is_object())
            throw platform::Error("[PlayerProgressData] progress entry " + std::to_string(i) + " is not an object");
        std::string nodeId =
            VC::requiredText(entry, "node_id", "[PlayerProgressData] progress entry " + std::to_string(i));
        read.emplace_back(std::move(nodeId), recordOfEntry(entry, i));
    }
    // Entries are applied in list order, so of two entries for the same node the later one stays.
    for (auto& [id, record] : read) records_[id] = std::move(record);
}

}  // namespace rabbit
