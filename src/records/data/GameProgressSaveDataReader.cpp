/*
 * Restores a suspended play from its storage file. read() answers none when there is no file;
 * otherwise the container is unpacked and convertFromVersion1() copies each member into the field
 * of the same name. The names are the contract with GameProgressSaveDataWriter, so a rename on one
 * side has to be made on the other.
 */
#include "data/GameProgressSaveDataReader.h"

#include "core/AppInfo.h"
#include "data/LocalRequest.h"
#include "data/RecordContainer.h"
#include "data/RecordFields.h"

namespace rabbit {

std::optional<GameProgressSaveData> GameProgressSaveDataReader::read() {
    const std::string name = AppInfo::GPSD_NAME();
    // None means there is no play to resume, which stays distinct from a record whose fields are
    // unset.
    if (!LocalRequest::storageFileIsAvailable(name)) return std::nullopt;
    return convertFromVersion1(RecordContainer::read(LocalRequest::readStorageFile(name)));
}

GameProgressSaveData GameProgressSaveDataReader::convertFromVersion1(const nlohmann::json& object) {
    const RecordFields f(object, "GameProgressSaveData");
    // Starts with the "neutral" defaults, but each field is then assigned from the JSON, so no
    // default is left to stand in for a stored value.
    GameProgressSaveData r;
    r.nodeId = f.text("nodeId");
    r.playId = f.text("playId");
    // The misspelt key is the one the writer uses; correcting it here alone would break the match.
    r.assetRevesions = f.object("assetRevesions");
    r.state = f.text("state");
    r.spentItems = f.integerMap("spentItems");
    r.time = f.number("time");
    r.strokes = f.integer("strokes");
    r.cancelable = f.boolean("cancelable");
    r.currentLevelStatus = f.object("currentLevelStatus");
    // Kept as raw JSON, in the form GameLog::parseArray() takes to continue the log.
    r.gameLogArray = f.array("gameLogArray");
    r.life = f.integer("life");
    r.missCount = f.integer("missCount");
    r.respawnStepUniqueId = f.integer("respawnStepUniqueId");
    r.respawnPoint_x = f.number("respawnPoint_x");
    r.respawnPoint_y = f.number("respawnPoint_y");
    r.respawnStatus_item = f.text("respawnStatus_item");
    r.respawnStatus_tempSpentItem = f.text("respawnStatus_tempSpentItem");
    r.respawnStatus_itemUsedFromMenu = f.boolean("respawnStatus_itemUsedFromMenu");
    r.usingItem = f.text("usingItem");
    r.tempSpentItem = f.text("tempSpentItem");
    r.itemPurchasedFromMenu = f.boolean("itemPurchasedFromMenu");
    r.playerCoord_x = f.number("playerCoord_x");
    r.playerCoord_y = f.number("playerCoord_y");
    r.frame = f.integer("frame");
    r.stepStatusData = f.object("stepStatusData");
    return r;
}

}  // namespace rabbit
