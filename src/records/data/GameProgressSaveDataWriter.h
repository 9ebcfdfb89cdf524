// GameProgressSaveDataWriter: stores the suspended-play record in its file of the storage folder.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "data/GameProgressSaveData.h"

namespace rabbit {

class GameProgressSaveDataWriter {
public:
    GameProgressSaveDataWriter() = delete;

    // Replaces the file GPSD_NAME atomically with the record's container; null deletes the file
    // (nothing happens when there is none).
    static void write(const GameProgressSaveData* record);
    static void write(const std::optional<GameProgressSaveData>& record) { write(record ? &*record : nullptr); }

    // Every field under its own name; unset texts, objects and numbers as null.
    static nlohmann::json toJSON(const GameProgressSaveData& record);
};

}  // namespace rabbit
