// IStepBehavior: where step types differ: what the rabbit, the level and the step's view ask
// of a step, its reactions to the rabbit's contacts, its pictures, its configuration and its
// saved status. StepBehaviorBase gives every operation its default.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/level/Point.h"
#include "game/level/Rect.h"

namespace rabbit {

class IActor;
class IPlayer;
class IStepReflex;
class IStepView;
class LevelConfigData;
class LevelData;
class LevelMetadata;

class IStepBehavior {
public:
    virtual ~IStepBehavior() = default;

    // The step type this behaviour serves; configuration records are matched against it.
    virtual std::string typeName() const = 0;
    virtual bool isRespawnable() const = 0;
    virtual bool isCausingWave() const = 0;
    virtual bool isLandable() const = 0;
    virtual bool dizzily() const = 0;
    virtual double top() const = 0;
    virtual double viewTop() const = 0;
    virtual double waveRadius() const = 0;
    virtual double wobbleWaveRadius() const = 0;
    virtual Point getGraphicCriterion() const = 0;

    virtual void onInit() = 0;
    virtual nlohmann::json getParams() const = 0;
    virtual void setParams(const nlohmann::json& record) = 0;
    virtual void assosiateWithOthers(LevelData& levelData) = 0;
    virtual void setMetadata(const LevelMetadata& metadata) = 0;
    virtual void setConfigs(const std::vector<LevelConfigData>& configs) = 0;
    virtual void onUpdate() = 0;

    virtual void duringPlayerAbove(IPlayer& rabbit) = 0;
    virtual void onPlayerLanding(IPlayer& rabbit) = 0;
    virtual void onLandedPlayerUpdate(IPlayer& rabbit) = 0;
    virtual void onPlayerJumping(IPlayer& rabbit) = 0;
    virtual void onPlayerSlippingOut(IPlayer& rabbit) = 0;
    virtual void onPlayerAway(IPlayer& rabbit) = 0;
    virtual void onPlayerCollision(IPlayer& rabbit) = 0;
    virtual void onPlayerStand(IPlayer& rabbit) = 0;
    virtual void onPlayerRespawning(IPlayer& rabbit) = 0;
    virtual void onFreezedDuringPlayerLanding(IPlayer& rabbit) = 0;
    virtual void onDefreezedDuringPlayerLanding(IPlayer& rabbit) = 0;
    virtual bool isTouchingGhost(const IActor& actor) const = 0;
    virtual void duringPlayerTouchGhost(IPlayer& rabbit) = 0;
    virtual bool hasLandingEffect() const = 0;
    virtual void addLandingEffect(IPlayer& rabbit) = 0;

    virtual void addOpeningEffect(IStepView& view) = 0;
    virtual void addClosingEffect(IStepView& view) = 0;
    virtual void animationOnSpawn(IStepView& view) = 0;
    virtual void onViewInit(IStepView& view) = 0;
    virtual void onViewUpdate(IStepView& view) = 0;
    virtual void onStepChangeState(const std::string& state, IStepView& view, IStepReflex& reflection,
                                   bool isImmediateChange = false) = 0;
    virtual void onReflexInit(IStepReflex& reflection, IStepView& view) = 0;
    virtual void onReflexUpdate(IStepReflex& reflection, IStepView& view) = 0;
    virtual Rect calcViewRectFromArea(const Rect& rectangle) const = 0;

    virtual nlohmann::json getDataOnSave() const = 0;
    virtual void setDataOnLoad(const nlohmann::json& status) = 0;

    // The play is over: running animations end and the behaviour lets go of its step.
    virtual void dispose() = 0;
};

}  // namespace rabbit
