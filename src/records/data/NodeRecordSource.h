// NodeRecordSource: what the stage tree's queries need of the player: a node's progress record.
//
// Implemented by PlayerProgressData and by UserData, which forwards to its records.
#pragma once

#include <memory>
#include <string>

#include "data/NodeRecordData.h"

namespace rabbit {

class NodeRecordSource {
public:
    virtual ~NodeRecordSource() = default;

    // The node's stored record, or a new default record of the node's kind when none is stored.
    virtual std::shared_ptr<const NodeRecordData> getRecord(const std::string& nodeId) const = 0;

    // getRecord seen as one record type; null when the record is of another type.
    template <class R> std::shared_ptr<const R> getRecordAs(const std::string& nodeId) const {
        return std::dynamic_pointer_cast<const R>(getRecord(nodeId));
    }
};

}  // namespace rabbit
