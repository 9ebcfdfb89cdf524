// IRabbitGameBody: the game body of one stage play, as the level model, the step behaviours
// and the rabbit use it.
#pragma once

#include <any>
#include <string>

#include <nlohmann/json.hpp>

#include "game/GameBodyState.h"
#include "game/GameEvent.h"

namespace rabbit {

class IActor;
class IActorManager;
class IPlayActorFactory;
class IPlayer;
class Level;
class StepData;
class TimeZone;
class TouchInput;

class IRabbitGameBody {
public:
    virtual ~IRabbitGameBody() = default;

    // The play's actor manager; it exists before the level is built.
    virtual IActorManager& actors() = 0;
    // Makes the view and effect actors of the play.
    virtual IPlayActorFactory& actorFactory() = 0;
    // The play's level, once it is built.
    virtual Level* level() const = 0;
    // The play's rabbit.
    virtual IPlayer* player() const = 0;
    // The game node's time of day; step shadows are tinted with its shadow colour.
    virtual const TimeZone& timeZone() const = 0;

    virtual GameBodyState state() const = 0;
    // Sets the state and restarts its step counter.
    virtual void changeState(GameBodyState state) = 0;
    // Free-form level state of the play, saved with a suspended play (the colour switches keep
    // the level colour in it); empty at the start of a new play.
    virtual nlohmann::json& currentLevelStatus() = 0;
    // Starts the item cut scene for the step's item; ignored while it already runs.
    virtual void applyItemCut(StepData& step) = 0;
    // Adds an oval light that follows the target through the level's darkness (offset, scale,
    // fade-in seconds); nothing in a level without darkness. The light goes with its target.
    virtual void addSpotlightOn(IActor& target, double offsetX, double offsetY, double scaleX, double scaleY,
                                double fadeInSeconds) = 0;
    // The warp cut scene: carries the rabbit high above the partner step and drops it there.
    virtual void warpCut(StepData& partner) = 0;
    // The flower cut scene: locks the level, pans to the step and makes it appear.
    virtual void flowerSpawnCut(StepData& step) = 0;

    // The touch input of the play field, in world coordinates; updated once per fixed step.
    virtual TouchInput& input() = 0;
    // The game node's area id ("AREA1" to "AREA5").
    virtual const std::string& areaId() const = 0;
    // The state machine, the clock and the water dips of one step; the rabbit runs it once while
    // it restores itself from a suspended-play record.
    virtual void action() = 0;
    // The rabbit respawned after a miss: the camera at full speed, the state "neutral".
    virtual void respawn() = 0;
    // The rabbit missed: a play-log entry at its place and the "miss" event.
    virtual void miss() = 0;
    // The skate item's ice begins / ends: its sound, the level's ice lock, the water frozen.
    virtual void freeze() = 0;
    virtual void defreeze() = 0;
    // A drop into the water surface at once (world position, full width and height).
    virtual void addWaterDrop(double x, double y, double width, double height) = 0;
    // Queues a dip of the water surface; a prior one takes the head of the queue as well.
    virtual void addWaterDip(double x, double y, double width, double height, bool prior = false) = 0;
    // A light in the darkness at a world point; nothing in a level without darkness.
    virtual void addSpotlight(double x, double y, double scale = 1, double fadeInSeconds = 0) = 0;
    // Counts one use of an item bought from the menu; another id changes nothing.
    virtual void spendUsedItem(const std::string& itemId) = 0;
    // Sends a game event of one of the kinds of GameEvent to the body's listeners, synchronously
    // once the body is built.
    template <GameEvent::Kind E>
    void send(E event) {
        deliverGameEvent(E::NAME, std::any(std::move(event)));
    }

protected:
    // Delivers what send() made: the kind's name with its payload.
    virtual void deliverGameEvent(const std::string& type, std::any payload) = 0;
};

}  // namespace rabbit
