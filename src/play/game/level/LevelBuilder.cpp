/*
 * Passes the request straight to LevelParser, so its result and its exceptions reach the caller
 * unchanged, and the caller owns the level.
 */
#include "game/level/LevelBuilder.h"

#include "game/level/LevelData.h"
#include "game/level/LevelParser.h"

namespace rabbit {

std::unique_ptr<LevelData> LevelBuilder::getLevelFromMapData(const nlohmann::json& levelObject,
                                                             std::int32_t targetTime, const std::string& levelName) {
    return LevelParser::parseLevel(levelObject, targetTime, levelName);
}

}  // namespace rabbit
