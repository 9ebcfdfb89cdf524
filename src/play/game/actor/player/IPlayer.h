// IPlayer: the rabbit as the game body, the step behaviours and the stage screen see it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/actor/ICylinderActor.h"
#include "game/actor/player/PlayerRespawnStatus.h"
#include "game/actor/player/PlayerState.h"
#include "game/level/Point.h"

namespace rabbit {

class StepData;

class IPlayer : public virtual ICylinderActor {
public:
    // Speed per fixed step.
    virtual double vx() const = 0;
    virtual void setVx(double v) = 0;
    virtual double vy() const = 0;
    virtual void setVy(double v) = 0;
    virtual double vz() const = 0;
    virtual void setVz(double v) = 0;
    // The current item id ("skim", "skate", "pestle", "balloon", "cloud"), or none.
    virtual std::optional<std::string> item() const = 0;
    // True when the current item was bought from the in-game menu rather than taken from a step.
    virtual bool isItemFromMenu() const = 0;

    // Makes the step the one the rabbit stands on and rides along with.
    virtual void landOn(StepData& step) = 0;
    // Switches the rabbit's state; with execute the new state's first step runs at once.
    virtual void changePlayerState(PlayerState state, bool execute = true) = 0;
    virtual PlayerState getPlayerState() const = 0;
    // From standing or aiming starts the delayed fall; nothing in other states.
    virtual void startFallIfStanding() = 0;
    // Stores a respawnable step and the rabbit's offset on it as the respawn point.
    virtual void updateRespawnPoint(StepData& step) = 0;

    // Scales the launch speed of the jumps aimed from now on (mud: 0.65); 1 is the plain speed.
    virtual void setJumpRate(double rate = 1) = 0;
    // Turns the rabbit's facing by that many degrees (a turntable carrying it).
    virtual void rotateDelta(double degrees) = 0;
    // A take-off smoke and a shock-wave ring of that scale, each at the rabbit's position.
    virtual void addJumpSmoke() = 0;
    virtual void addShockWave(double scale) = 0;
    // Taps left in the current balloon float.
    virtual void setFloatTapCount(int taps) = 0;
    // A star particle at the rabbit's position moving with that ground speed.
    virtual void addStarParticle(double vx, double vy) = 0;
    // Marks the current item used but not yet settled (the game body hears "useItem").
    virtual void spendItemTemp() = 0;
    // Holds the rabbit still in the air for that many of its jump steps (the pestle motion).
    virtual void paralizeInAir(int steps) = 0;
    // Ends a balloon float; nothing with another item.
    virtual void cancelFloat() = 0;

    // The step the rabbit stands on and rides along with, or none.
    virtual StepData* getLandingStep() const = 0;
    // Shows or hides the 3D model.
    virtual void show() = 0;
    virtual void hide() = 0;
    // Stands on a respawnable step.
    virtual bool isSafe() const = 0;
    // A smoke puff at the rabbit's position moving with that speed.
    virtual void addSmoke(double vx, double vy) = 0;
    // Lives left and misses of this play; a continue gives the lives back.
    virtual int life() const = 0;
    virtual void setLife(int lives) = 0;
    virtual int missCount() const = 0;
    // Position at the start of the current step; normalizePosition() sets it to the position,
    // so that a camera following the rabbit's movement in this step does not jump.
    virtual double preX() const = 0;
    virtual double preY() const = 0;
    virtual void normalizePosition() = 0;
    // Fell asleep (or dizzy) and must be woken.
    virtual bool slept() const = 0;
    // The respawn step's unique id (-1 without one) and the offset from its centre (none without).
    virtual std::int32_t getRespawnStepUniqueId() const = 0;
    virtual std::optional<Point> getRespawnPoint() const = 0;
    virtual const PlayerRespawnStatus& respawnStatus() const = 0;
    // The skate item's ice is thawing (the glitter on the water fades away then).
    virtual bool isDefreezing() const { return false; }
    // The used and not yet settled item, or none.
    virtual std::optional<std::string> getTempSpentItem() const = 0;

    // Takes an item (the end of an item cut scene; usedFromMenu when bought in the in-game
    // menu), with its model. False when the rabbit cannot wear the item's model: the item is not
    // taken (nor ever charged) and the rabbit stays as it was.
    virtual bool purchaseItem(const std::string& item, bool usedFromMenu = true) {
        (void)item;
        (void)usedFromMenu;
        return false;
    }
    // The user drops the held item (the item-off button); only while standing or waking with
    // an item. A dropped item counts as used and is charged once settled on a safe step.
    virtual void cancelItem() {}
    // Ends the balloon float: the rabbit drops with that ground speed (none: straight down).
    virtual void startLandingFromFloating(double vx = 0, double vy = 0) {
        (void)vx;
        (void)vy;
    }
    // The balloon float is on.
    virtual bool isFloating() const { return false; }
    // The rabbit's item cloud exists.
    virtual bool isOnCloud() const { return false; }
    // Ice steps left of the skate item, as a share of the whole (1 when just taken, 0 thawed).
    virtual double getIceTimeLeftOnRate() const { return 0; }
};

}  // namespace rabbit
