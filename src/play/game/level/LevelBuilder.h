// LevelBuilder: how the run-time level obtains the level data of a game node.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace rabbit {

class LevelData;

class LevelBuilder {
public:
    // The level object read with the node's target time in whole seconds; nothing when the map
    // lacks a start or a goal. Errors of the reading pass on unchanged.
    static std::unique_ptr<LevelData> getLevelFromMapData(const nlohmann::json& levelObject, std::int32_t targetTime,
                                                          const std::string& levelName = "level");
};

}  // namespace rabbit
