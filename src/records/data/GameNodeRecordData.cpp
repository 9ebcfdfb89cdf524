/*
 * Merges two stage records field by field: 40 s with 2 misses and 55 s with 0 misses give 40 s and
 * 0 misses.
 */
#include "data/GameNodeRecordData.h"

#include <algorithm>

namespace rabbit {

GameNodeRecordData GameNodeRecordData::betterRecord(const GameNodeRecordData& a, const GameNodeRecordData& b) {
    return GameNodeRecordData(a.clear || b.clear, std::min(a.time, b.time), std::min(a.miss, b.miss),
                              a.noMiss || b.noMiss, a.targetTime || b.targetTime);
}

}  // namespace rabbit
