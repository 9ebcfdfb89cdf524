/*
 * Prepares a suspended-play record for a new play, keeps the status of single steps in a JSON
 * object keyed by id, and prints the record for traces. The printed text is built from the
 * writer's JSON, so it follows the stored form without a field list of its own.
 */
#include "data/GameProgressSaveData.h"

#include "data/GameProgressSaveDataWriter.h"

namespace rabbit {

// Assigns every field, so a record used for an earlier play carries nothing over. A field added to
// the class needs a line here too.
void GameProgressSaveData::init(const std::string& node, const std::string& play) {
    nodeId = node;
    playId = play;
    assetRevesions = nlohmann::json::object();
    state = std::string(STATE_START);
    spentItems = std::map<std::string, std::int32_t>{};
    time = 0;
    strokes = 0;
    cancelable = true;
    currentLevelStatus = nlohmann::json::object();
    gameLogArray = nlohmann::json::array();
    life = 3;
    missCount = 0;
    // 0 could be read as a step id, so having no respawn step is marked by -1.
    respawnStepUniqueId = -1;
    respawnPoint_x = 0;
    respawnPoint_y = 0;
    respawnStatus_item.reset();
    respawnStatus_tempSpentItem.reset();
    respawnStatus_itemUsedFromMenu = false;
    usingItem.reset();
    tempSpentItem.reset();
    itemPurchasedFromMenu = false;
    playerCoord_x = 0;
    playerCoord_y = 0;
    frame = 0;
    stepStatusData = nlohmann::json::object();
}

bool GameProgressSaveData::hasStepStatus(int uniqueId) const {
    return stepStatusData.is_object() && stepStatusData.contains(std::to_string(uniqueId));
}

// Returns a copy, so changes to it reach the record only through setStepStatus(). A status stored
// as null looks the same as a missing one; hasStepStatus() tells them apart.
nlohmann::json GameProgressSaveData::getStepStatus(int uniqueId) const {
    if (!hasStepStatus(uniqueId)) return nullptr;
    return stepStatusData.at(std::to_string(uniqueId));
}

void GameProgressSaveData::setStepStatus(nlohmann::json status, int uniqueId) {
    if (!stepStatusData.is_object()) stepStatusData = nlohmann::json::object();
    // JSON keys are texts, so step 12 is stored under "12"; a second status for the same step
    // replaces the first.
    stepStatusData[std::to_string(uniqueId)] = std::move(status);
}

std::string GameProgressSaveData::toString() const {
    // Every stored member, name:value, in the stored form (numbers that are not set show as null).
    std::string out = "GameProgressSaveData:{";
    bool first = true;
    // Held in a local because items() only refers to the object it walks, which has to outlive the
    // loop.
    const nlohmann::json stored = GameProgressSaveDataWriter::toJSON(*this);
    for (const auto& [name, value] : stored.items()) {
        if (!first) out += ",";
        // Texts are printed without quotes and the rest as JSON, as in state:start,strokes:0.
        out += name + ":" + (value.is_string() ? value.get<std::string>() : value.dump());
        first = false;
    }
    return out + "}";
}

}  // namespace rabbit
