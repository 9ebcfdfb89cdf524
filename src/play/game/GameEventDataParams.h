// GameEventDataParams: the keys of the JSON objects that game events carry as data.
#pragma once

namespace rabbit {

class GameEventDataParams {
public:
    GameEventDataParams() = delete;

    // In "autosaveRequired": the record state to save.
    static constexpr const char* GAME_PROGRESS_STATE = "gameProgressState";
    // In "purchaseItem", "purchaseItemFromMenu" and "useItem": the item id.
    static constexpr const char* ITEM_ID = "itemId";
    // In "overGoal": the rabbit's position {"x", "y", "z"}.
    static constexpr const char* PLAYER_COORD = "player_coord";
};

}  // namespace rabbit
