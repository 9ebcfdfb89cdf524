// GameProgressSaveDataReader: reads the suspended-play record from its file of the storage folder.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "data/GameProgressSaveData.h"

namespace rabbit {

class GameProgressSaveDataReader {
public:
    GameProgressSaveDataReader() = delete;

    // The stored record, or none when the file is absent. A damaged record throws.
    static std::optional<GameProgressSaveData> read();

private:
    static GameProgressSaveData convertFromVersion1(const nlohmann::json& object);
};

}  // namespace rabbit
