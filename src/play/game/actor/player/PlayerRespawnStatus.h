// PlayerRespawnStatus: the item state a respawn gives back to the rabbit, recorded when an item
// is taken or a spent item is settled on a respawnable step.
#pragma once

#include <optional>
#include <string>

namespace rabbit {

struct PlayerRespawnStatus {
    // The item to hold after a respawn.
    std::optional<std::string> item;
    // The used and unsettled item to restore.
    std::optional<std::string> tempSpentItem;
    // Whether that item came from the in-game menu.
    bool itemUsedFromMenu = false;
};

}  // namespace rabbit
