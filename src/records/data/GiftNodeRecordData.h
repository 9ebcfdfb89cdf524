// GiftNodeRecordData: the player's progress on a gift node: whether its present was taken.
#pragma once

#include "data/NodeRecordData.h"

namespace rabbit {

class GiftNodeRecordData : public NodeRecordData {
public:
    explicit GiftNodeRecordData(bool receive = false) : receive(receive) {}

    // Set when set in either; neither input changes.
    static GiftNodeRecordData betterRecord(const GiftNodeRecordData& a, const GiftNodeRecordData& b) { return GiftNodeRecordData(a.receive || b.receive); }

    bool receive;
};

}  // namespace rabbit
