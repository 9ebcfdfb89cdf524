// PlayerProgressData: the player's progress records by node ID, as the server sent them plus
// the clears merged in locally. Memory only; a default record is handed out but never stored.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "data/NodeRecordSource.h"

namespace rabbit {

class PlayerProgressData : public NodeRecordSource {
public:
    bool recordExists(const std::string& nodeId) const;
    // The stored record, or a new default record of the node's kind from the stage tree.
    // A node of a kind without progress fails with "Unexpected nodeKind : ..."; a node the
    // tree does not hold (with nothing stored) is a programming error.
    std::shared_ptr<const NodeRecordData> getRecord(const std::string& nodeId) const override;
    // Stores the record, replacing any other.
    void setRecord(const std::string& nodeId, std::shared_ptr<const NodeRecordData> record);
    // Merges the record into the node's current one (stored or default) with the better-record
    // rule of their common type and stores the result. A record of another type than the
    // current one fails with "updateRecord nodeId : " and the ID, and nothing is stored.
    void updateRecord(const std::string& nodeId, const NodeRecordData& record);

    // Reads the "progress" list of an answer: each entry replaces its node's record outright;
    // nodes the list does not name keep theirs. The whole list is read before any of it is
    // applied, so a bad entry anywhere fails the read and leaves every record as it was.
    void readProgressList(const nlohmann::json& progress);

    std::size_t size() const { return records_.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<const NodeRecordData>> records_;
};

}  // namespace rabbit
