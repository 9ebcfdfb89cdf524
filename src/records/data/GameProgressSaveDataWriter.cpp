/*
 * Saves or removes the suspended play. toJSON() maps the record to one JSON object, and write()
 * packs that into the storage file or, when given no record, deletes the file.
 * GameProgressSaveDataReader uses the same file name, so after a deletion its read() answers none.
 */
#include "data/GameProgressSaveDataWriter.h"

#include "core/AppInfo.h"
#include "data/LocalRequest.h"
#include "data/RecordContainer.h"
#include "data/RecordFields.h"

namespace rabbit {

nlohmann::json GameProgressSaveDataWriter::toJSON(const GameProgressSaveData& r) {
    using F = RecordFields;
    // Optional texts, the item map and the floating-point numbers go through RecordFields, since
    // they can be unset and need a null form. Integers and booleans have no unset state and are
    // stored directly, so strokes of 0 is written as 0. The free-form members are JSON already and
    // are copied as they are, null included.
    return {
        {"nodeId", F::textValue(r.nodeId)},
        {"playId", F::textValue(r.playId)},
        {"assetRevesions", r.assetRevesions},
        {"state", F::textValue(r.state)},
        {"spentItems", F::integerMapValue(r.spentItems)},
        {"time", F::numberValue(r.time)},
        {"strokes", r.strokes},
        {"cancelable", r.cancelable},
        {"currentLevelStatus", r.currentLevelStatus},
        {"gameLogArray", r.gameLogArray},
        {"life", r.life},
        {"missCount", r.missCount},
        {"respawnStepUniqueId", r.respawnStepUniqueId},
        {"respawnPoint_x", F::numberValue(r.respawnPoint_x)},
        {"respawnPoint_y", F::numberValue(r.respawnPoint_y)},
        {"respawnStatus_item", F::textValue(r.respawnStatus_item)},
        {"respawnStatus_tempSpentItem", F::textValue(r.respawnStatus_tempSpentItem)},
        {"respawnStatus_itemUsedFromMenu", r.respawnStatus_itemUsedFromMenu},
        {"usingItem", F::textValue(r.usingItem)},
        {"tempSpentItem", F::textValue(r.tempSpentItem)},
        {"itemPurchasedFromMenu", r.itemPurchasedFromMenu},
        {"playerCoord_x", F::numberValue(r.playerCoord_x)},
        {"playerCoord_y", F::numberValue(r.playerCoord_y)},
        {"frame", r.frame},
        {"stepStatusData", r.stepStatusData},
    };
}

void GameProgressSaveDataWriter::write(const GameProgressSaveData* record) {
    const std::string name = AppInfo::GPSD_NAME();
    // The overload for an optional record arrives here with null when it is empty. The early
    // return keeps the null pointer from being dereferenced below.
    if (!record) {
        LocalRequest::deleteStorageFile(name);
        return;
    }
    LocalRequest::writeStorageFile(name, RecordContainer::write(toJSON(*record)));
}

}  // namespace rabbit
