// GameProgressSaveData: the suspended-play record, a snapshot of one stage play written whenever
// the play reaches a safe or decisive moment, from which an interrupted play is resumed.
//
// A plain value object. Made without arguments its state is "neutral" and every other field is
// unset: texts, objects and arrays null, integers 0, booleans false, other numbers not-a-number.
// The record's stored form (one JSON member per field, under the field's name) belongs to
// GameProgressSaveDataWriter and GameProgressSaveDataReader.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace rabbit {

class GameProgressSaveData {
public:
    static constexpr const char* STATE_NEUTRAL = "neutral";
    static constexpr const char* STATE_START = "start";
    static constexpr const char* STATE_GOAL = "goal";
    static constexpr const char* STATE_MISS = "miss";
    static constexpr const char* STATE_MISS_BY_EATEN = "missByEaten";

    static constexpr double UNSET = std::numeric_limits<double>::quiet_NaN();

    std::optional<std::string> nodeId;
    std::optional<std::string> playId;
    // Always empty; the misspelt name is the stored key.
    nlohmann::json assetRevesions;
    std::optional<std::string> state = std::string(STATE_NEUTRAL);
    // Item id to the number of times it was spent.
    std::optional<std::map<std::string, std::int32_t>> spentItems;
    // Seconds of play, unrounded.
    double time = UNSET;
    std::int32_t strokes = 0;
    bool cancelable = false;
    // Free-form level state (the colour switch colour under "colorSwitch_color").
    nlohmann::json currentLevelStatus;
    // The play log's entries.
    nlohmann::json gameLogArray;
    std::int32_t life = 0;
    std::int32_t missCount = 0;
    // -1 when the rabbit has no respawn step.
    std::int32_t respawnStepUniqueId = 0;
    double respawnPoint_x = UNSET;
    double respawnPoint_y = UNSET;
    std::optional<std::string> respawnStatus_item;
    std::optional<std::string> respawnStatus_tempSpentItem;
    bool respawnStatus_itemUsedFromMenu = false;
    std::optional<std::string> usingItem;
    std::optional<std::string> tempSpentItem;
    bool itemPurchasedFromMenu = false;
    // The rabbit's position minus the start step's.
    double playerCoord_x = UNSET;
    double playerCoord_y = UNSET;
    // The level's frame counter when the play was saved.
    std::int32_t frame = 0;
    // Step unique id in decimal text to the status object that step's behaviour saved.
    nlohmann::json stepStatusData;

    // A record of a stage play that has just started, with nothing to resume: state "start",
    // 3 lives, nothing spent, no respawn step, empty objects and log.
    void init(const std::string& nodeId, const std::string& playId);

    bool hasStepStatus(int uniqueId) const;
    // The stored status, or null when the step has none.
    nlohmann::json getStepStatus(int uniqueId) const;
    // Stores a step's status, making the step map first when it is missing.
    void setStepStatus(nlohmann::json status, int uniqueId);

    // A one-line text for diagnostic traces: "GameProgressSaveData:{name:value,...}".
    std::string toString() const;
};

}  // namespace rabbit
