// LockNodeRecordData: the player's progress on a lock node: whether its gate was opened.
#pragma once

#include "data/NodeRecordData.h"

namespace rabbit {

class LockNodeRecordData : public NodeRecordData {
public:
    explicit LockNodeRecordData(bool unlock = false) : unlock(unlock) {}

    // Set when set in either; neither input changes.
    static LockNodeRecordData betterRecord(const LockNodeRecordData& a, const LockNodeRecordData& b) { return LockNodeRecordData(a.unlock || b.unlock); }

    bool unlock;
};

}  // namespace rabbit
