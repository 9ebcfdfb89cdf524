// GameNodeRecordData: the player's progress on one stage: cleared, best time, fewest misses, stars.
#pragma once

#include <cstdint>

#include "data/NodeRecordData.h"

namespace rabbit {

class GameNodeRecordData : public NodeRecordData {
public:
    // The best time when the stage was never cleared: 599 seconds, not 600.
    static constexpr double NO_TIME = 599;
    // The fewest misses when the stage was never cleared.
    static constexpr std::int32_t NO_MISS_COUNT = 3;

    explicit GameNodeRecordData(bool clear = false, double time = NO_TIME, std::int32_t miss = NO_MISS_COUNT,
                                bool noMiss = false, bool targetTime = false)
        : clear(clear), time(time), miss(miss), noMiss(noMiss), targetTime(targetTime) {}

    // Each field by itself: flags set in either, the smaller time, the fewer misses; the best
    // time and the fewest misses may come from different clears. Neither input changes.
    static GameNodeRecordData betterRecord(const GameNodeRecordData& a, const GameNodeRecordData& b);

    bool clear;
    // Best clear time in seconds.
    double time;
    // Fewest misses in a clear.
    std::int32_t miss;
    // The no-miss star was won.
    bool noMiss;
    // The target-time star was won.
    bool targetTime;
};

}  // namespace rabbit
