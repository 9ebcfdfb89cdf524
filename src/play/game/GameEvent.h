// GameEvent: the events a play sends on its game body, by which the stage screen hears what
// happens. Each kind is a type carrying its own payload (the empty ones carry none) and its
// name, the type of the dispatched event; the body sends them by type (IRabbitGameBody::send)
// and listeners read them by type (RabbitGameBody::on, payloadOf), so an event cannot be sent
// or read with another kind's payload. Listeners run inside the dispatch.
#pragma once

#include <any>
#include <concepts>
#include <string>

#include "data/GameProgressSaveData.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Event.h"

namespace rabbit {

class IPlayer;

namespace GameEvent {

// The rabbit lost a life (water, shark, fly trap).
struct Miss {
    static constexpr const char* NAME = "miss";
    IPlayer* rabbit = nullptr;
};
// The rabbit is back on its respawn step with its items restored.
struct Respawned {
    static constexpr const char* NAME = "respawned";
};
// The rabbit crossed the goal line, at that place.
struct OverGoal {
    static constexpr const char* NAME = "overGoal";
    double x = 0, y = 0, z = 0;
};
// First step of the clear sequence.
struct Goal {
    static constexpr const char* NAME = "goal";
};
// The clear sequence ended: the result follows.
struct Clear {
    static constexpr const char* NAME = "clear";
};
// A cut scene begins / ends.
struct CutsceneIn {
    static constexpr const char* NAME = "cutscene_in";
};
struct CutsceneOut {
    static constexpr const char* NAME = "cutscene_out";
};
// The entry run of a new play ended.
struct GameStart {
    static constexpr const char* NAME = "game_start";
};
// The rabbit took an item from a step / got one bought from the menu.
struct PurchaseItem {
    static constexpr const char* NAME = "purchaseItem";
    std::string itemId;
};
struct PurchaseItemFromMenu {
    static constexpr const char* NAME = "purchaseItemFromMenu";
    std::string itemId;
};
// The rabbit used its item.
struct UseItem {
    static constexpr const char* NAME = "useItem";
    std::string itemId;
};
// The rabbit lost its item.
struct ItemEnd {
    static constexpr const char* NAME = "itemEnd";
};
// The suspended-play record must be saved now, with that state ("neutral", "miss",
// "missByEaten" or "goal").
struct AutosaveRequired {
    static constexpr const char* NAME = "autosaveRequired";
    std::string gameProgressState = GameProgressSaveData::STATE_NEUTRAL;
};
// The menu item's tutorial may show.
struct ItemTutorial {
    static constexpr const char* NAME = "itemTutorial";
    std::string itemId;
};

// A kind of game event: a type with its name.
template <class E>
concept Kind = std::copy_constructible<E> && requires {
    { E::NAME } -> std::convertible_to<const char*>;
};

// The payload of an event of kind E. An event of another name, or one whose payload is not an E,
// is a programming error and throws.
template <Kind E>
const E& payloadOf(const std::string& type, const std::any& data) {
    if (type != E::NAME) throw platform::Error("[GameEvent] the event " + type + " is read as " + E::NAME);
    const E* payload = std::any_cast<E>(&data);
    if (!payload) throw platform::Error(std::string("[GameEvent] the event ") + E::NAME + " carries no payload of its kind");
    return *payload;
}
template <Kind E>
const E& payloadOf(const platform::Event& event) {
    return payloadOf<E>(event.type(), event.data());
}

}  // namespace GameEvent

}  // namespace rabbit
