// Area: one of the map's areas: its place in the title's area menu and its first and last node.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rabbit {

class Area {
public:
    Area(std::string areaId, std::optional<std::string> parent, std::int32_t index, std::string begin, std::string end)
        : areaId(std::move(areaId)), parent(std::move(parent)), index(index), begin(std::move(begin)), end(std::move(end)) {}

    std::string areaId;
    // The area that precedes this one, or null.
    std::optional<std::string> parent;
    // Place in the title's area menu.
    std::int32_t index;
    std::string begin;
    std::string end;
};

}  // namespace rabbit
