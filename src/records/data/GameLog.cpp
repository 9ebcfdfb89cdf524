/*
 * Builds the play log as a JSON array that grows by one object per miss or item use.
 */
#include "data/GameLog.h"

#include <stdexcept>

namespace rabbit {

GameLog::GameLog() : _rawLog(nlohmann::json::array()) {}

GameLog GameLog::parseArray(nlohmann::json entries) {
    // Null becomes an array first, so the log holds an array from the start and later entries are
    // appended to it.
    if (entries.is_null()) entries = nlohmann::json::array();
    if (!entries.is_array()) throw std::invalid_argument("[GameLog] the play log must be an array");
    GameLog log;
    log._rawLog = std::move(entries);
    return log;
}

void GameLog::clear() { _rawLog = nlohmann::json::array(); }

// miss(12.5, -3) appends {"x": 12.5, "y": -3.0, "action": 0}.
void GameLog::miss(double x, double y) { _rawLog.push_back({{"x", x}, {"y", y}, {"action", ACTION_MISS}}); }

void GameLog::useItem(double x, double y, const std::string& goodsId) {
    _rawLog.push_back({{"x", x}, {"y", y}, {"action", ACTION_ITEM}, {"option", goodsId}});
}

}  // namespace rabbit
