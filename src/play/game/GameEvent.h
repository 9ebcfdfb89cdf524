// GameEvent: the names of the events a play dispatches on its game body, by which the stage
// screen (and the goal-line lights) hear what happens. Listeners run inside the dispatch.
#pragma once

namespace rabbit {

class GameEvent {
public:
    GameEvent() = delete;

    // The rabbit lost a life (water, shark, fly trap); data: the rabbit (IPlayer*).
    static constexpr const char* MISS = "miss";
    // The rabbit is back on its respawn step with its items restored; no data.
    static constexpr const char* RESPAWNED = "respawned";
    // The rabbit crossed the goal line; data: {"player_coord": {"x", "y", "z"}}.
    static constexpr const char* OVER_GOAL = "overGoal";
    // First step of the clear sequence; no data.
    static constexpr const char* GOAL = "goal";
    // The clear sequence ended: the result follows; no data.
    static constexpr const char* CLEAR = "clear";
    // A cut scene begins / ends; no data.
    static constexpr const char* CUTSCENE_IN = "cutscene_in";
    static constexpr const char* CUTSCENE_OUT = "cutscene_out";
    // The entry run of a new play ended; no data.
    static constexpr const char* GAME_START = "game_start";
    // The rabbit took an item from a step / got one bought from the menu; data: {"itemId": id}.
    static constexpr const char* PURCHASE_ITEM = "purchaseItem";
    static constexpr const char* PURCHASE_ITEM_FROM_MENU = "purchaseItemFromMenu";
    // The rabbit used its item; data: {"itemId": id}.
    static constexpr const char* USE_ITEM = "useItem";
    // The rabbit lost its item; no data.
    static constexpr const char* ITEM_END = "itemEnd";
    // The suspended-play record must be saved now; data: {"gameProgressState": "miss",
    // "missByEaten" or "goal"}, or none for "neutral".
    static constexpr const char* AUTOSAVE_REQUIRED = "autosaveRequired";
    // The menu item's tutorial may show; data: the bare item id (a string).
    static constexpr const char* ITEM_TUTORIAL = "itemTutorial";
};

}  // namespace rabbit
