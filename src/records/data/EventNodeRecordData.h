// EventNodeRecordData: the player's progress on an event node: whether its movie was seen.
#pragma once

#include "data/NodeRecordData.h"

namespace rabbit {

class EventNodeRecordData : public NodeRecordData {
public:
    explicit EventNodeRecordData(bool event = false) : event(event) {}

    // Set when set in either; neither input changes.
    static EventNodeRecordData betterRecord(const EventNodeRecordData& a, const EventNodeRecordData& b) { return EventNodeRecordData(a.event || b.event); }

    bool event;
};

}  // namespace rabbit
