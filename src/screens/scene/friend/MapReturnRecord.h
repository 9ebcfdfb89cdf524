// MapReturnRecord: where the friend screens take the player back to once the friend menu is
// left: the map scene's class name, the area to reopen and the node the map rabbit stands on. The
// map builds it; every friend screen passes it on unchanged.
#pragma once

#include <optional>
#include <string>

namespace rabbit {

struct MapReturnRecord {
    std::string name;
    std::string areaId;
    std::optional<std::string> nodeId;

    bool operator==(const MapReturnRecord&) const = default;
};

}  // namespace rabbit
