// GameLog: the play log of one stage play: the misses and the menu item uses, in the order they
// happened, with the rabbit's position relative to the start step. It is sent with the stage
// finish, retry, abort and continue requests and kept in the suspended-play record.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace rabbit {

class GameLog {
public:
    static constexpr int ACTION_MISS = 0;
    static constexpr int ACTION_ITEM = 1;

    // An empty log.
    GameLog();

    // A log that continues the given entries (a resumed record's array); null gives an empty log,
    // anything else that is not an array throws.
    static GameLog parseArray(nlohmann::json entries);

    // The live entry array. Requests and records take a copy of it, so a later clear() leaves
    // what they hold untouched.
    const nlohmann::json& outputArray() const { return _rawLog; }

    // Starts a new empty array.
    void clear();

    // Appends {"x", "y", "action": 0}; x and y are the rabbit's position minus the start step's.
    void miss(double x, double y);
    // Appends {"x", "y", "action": 1, "option": goods id}.
    void useItem(double x, double y, const std::string& goodsId);

private:
    nlohmann::json _rawLog;
};

}  // namespace rabbit
