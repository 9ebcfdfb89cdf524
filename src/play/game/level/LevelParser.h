// LevelParser: reads a level map, with the configuration and metadata that all levels share,
// into a LevelData: the start step, one group for every step record, the goal, the merged
// metadata, the configuration list and, applied while reading, the type alternatives.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "game/YCompression.h"
namespace rabbit {

class LevelData;

class LevelParser {
public:
    // The common assets of the game asset group.
    static constexpr const char* JSON_CONFIG = "JSON_CONFIG";
    static constexpr const char* JSON_METADATA = "JSON_METADATA";
    // Level y of a map record is its editor y over this (ground distances count y 1.5 times).
    static constexpr double EDITOR_Y_SCALE = YCompression::FACTOR;
    // Editor units between the goal record and the goal line.
    static constexpr double GOAL_EDITOR_OFFSET = 225;

    // Nothing when the map lacks a start or a goal record (after a trace). A step type outside
    // the step types is the error "無効なtype(<type>)が指定されました"; any other value of the
    // wrong kind (a map that is not an array, a record that is not an object, a radius given
    // as an object, ...) is an error naming the level and the member, e.g.
    // "level 1-3: map[4].radius: expected a number, got an object".
    static std::unique_ptr<LevelData> parseLevel(const nlohmann::json& level, double targetTime,
                                                 const std::string& levelName = "level");
};

}  // namespace rabbit
