// NodeRecordData: the common type of the four node progress records (game, gift, lock, event).
#pragma once

namespace rabbit {

class NodeRecordData {
public:
    virtual ~NodeRecordData() = default;

protected:
    NodeRecordData() = default;
    NodeRecordData(const NodeRecordData&) = default;
    NodeRecordData& operator=(const NodeRecordData&) = default;
};

}  // namespace rabbit
