// FriendReturnRecord: where the friend screens lead back to: the map scene of an area with its
// rabbit on a node. The map makes it when it opens the friend menu, and every friend screen
// passes it on unchanged, so that the map reopens where it was left.
#pragma once

#include <string>

namespace rabbit {

struct FriendReturnRecord {
    // The `name` of a record that leads back to the map.
    static constexpr const char* STAGE_SELECT = "rabbit::StageSelectScene";

    std::string name;
    std::string areaId;
    // Where the rabbit is to stand: the map's next node when it had one, else its current node.
    std::string nodeId;

    static FriendReturnRecord toMap(std::string areaId, std::string nodeId) {
        return {STAGE_SELECT, std::move(areaId), std::move(nodeId)};
    }
    bool leadsToMap() const { return name == STAGE_SELECT; }
    bool operator==(const FriendReturnRecord&) const = default;
};

}  // namespace rabbit
