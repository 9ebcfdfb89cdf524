// IRabbitGameBody: the game body of one stage play, as the level model and the step
// behaviours use it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace rabbit {

class IActor;
class IActorManager;
class IPlayActorFactory;
class IPlayer;
class Level;
class StepData;
class TimeZone;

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

    // The name of the current state ("neutral", "jump", "applyitem", ...).
    virtual std::string state() const = 0;
    // Sets the state and restarts its step counter; the name is not checked.
    virtual void changeState(const std::string& state) = 0;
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
};

}  // namespace rabbit
