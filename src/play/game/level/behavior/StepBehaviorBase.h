// StepBehaviorBase: the default of every step-behaviour operation, the configuration fields
// that the concrete behaviours share, and the helpers they build on (wobble, landing sound,
// pictures by name, the ghost push, splashes).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/YCompression.h"
#include "game/level/behavior/IStepBehavior.h"
#include "platform/tween/Tween.h"
#include "platform/runtime/CancelToken.h"

namespace rabbit {

class IPicture;
class IRabbitGameBody;
class StepData;

class StepBehaviorBase : public IStepBehavior {
public:
    static constexpr const char* SAVE_PARAM_STATE = "SAVE_state";
    // The largest push of a ghost volume per fixed step.
    static constexpr double GHOST_PUSH_MAX = 30;
    // Step radius at which pictures are drawn at scale 1, unless configured.
    static constexpr double DESIGN_RADIUS = 225;
    static constexpr double DEFAULT_HEIGHT = 10;
    // Scale of the landing effect per unit of the rabbit's vertical speed.
    static constexpr double EFFECT_LAND_SCALE_BY_VZ = 0.06;
    static constexpr const char* DEFAULT_REFLEX_TEXTURE = "OBJ_SHADOW_STEP";
    static constexpr const char* SE_FOOTSTEPS_NORMAL = "SE_FOOTSTEPS_NORMAL";
    static constexpr const char* SE_GIMMICK_SPAWN = "SE_GIMMICK_SPAWN";
    // The wobble: pop-up height, largest tilt ratio, tilt per ratio, settle times in seconds.
    static constexpr double WOBBLE_POP = 5;
    static constexpr double WOBBLE_MAX_RATIO = 0.2;
    static constexpr double WOBBLE_TILT_PER_RATIO = 8;
    static constexpr double WOBBLE_Z_SECONDS = 6;
    static constexpr double WOBBLE_TILT_SECONDS = 7;
    // The spawn: the small radius it starts from, the pause and the growth time in seconds.
    static constexpr double SPAWN_RADIUS = 30;
    static constexpr double SPAWN_WAIT_SECONDS = 0.1;
    static constexpr double SPAWN_GROW_SECONDS = 1;
    // Ground distances count y this many times.
    static constexpr double COMP = YCompression::FACTOR;

    explicit StepBehaviorBase(StepData& owner);
    ~StepBehaviorBase() override;

    std::string typeName() const override { return ""; }
    bool isRespawnable() const override { return true; }
    bool isCausingWave() const override;
    bool isLandable() const override;
    bool dizzily() const override { return false; }
    double top() const override;
    double viewTop() const override;
    double waveRadius() const override;
    double wobbleWaveRadius() const override;
    Point getGraphicCriterion() const override;

    void onInit() override {}
    nlohmann::json getParams() const override;
    void setParams(const nlohmann::json& record) override;
    void assosiateWithOthers(LevelData&) override {}
    void setMetadata(const LevelMetadata&) override {}
    void setConfigs(const std::vector<LevelConfigData>& configs) override;
    void onUpdate() override {}

    void duringPlayerAbove(IPlayer&) override {}
    void onPlayerLanding(IPlayer& rabbit) override;
    void onLandedPlayerUpdate(IPlayer& rabbit) override;
    void onPlayerJumping(IPlayer& rabbit) override;
    void onPlayerSlippingOut(IPlayer& rabbit) override;
    void onPlayerAway(IPlayer& rabbit) override;
    void onPlayerCollision(IPlayer& rabbit) override;
    void onPlayerStand(IPlayer& rabbit) override;
    void onPlayerRespawning(IPlayer&) override {}
    void onFreezedDuringPlayerLanding(IPlayer&) override {}
    void onDefreezedDuringPlayerLanding(IPlayer& rabbit) override;
    bool isTouchingGhost(const IActor& actor) const override;
    void duringPlayerTouchGhost(IPlayer& rabbit) override;
    bool hasLandingEffect() const override;
    void addLandingEffect(IPlayer& rabbit) override;

    void addOpeningEffect(IStepView&) override {}
    void addClosingEffect(IStepView&) override {}
    void animationOnSpawn(IStepView& view) override;
    void onViewInit(IStepView&) override {}
    void onViewUpdate(IStepView&) override {}
    void onStepChangeState(const std::string&, IStepView&, IStepReflex&, bool = false) override {}
    void onReflexInit(IStepReflex& reflection, IStepView& view) override;
    void onReflexUpdate(IStepReflex& reflection, IStepView& view) override;
    Rect calcViewRectFromArea(const Rect& rectangle) const override;

    nlohmann::json getDataOnSave() const override;
    void setDataOnLoad(const nlohmann::json& status) override;

    // Stops the running animation and lets go of the step; nothing of it moves afterwards.
    void dispose() override;

    // Read by tests and by the behaviours of linked steps.
    std::int32_t getSubTypeNumber() const { return subTypeNumber; }
    bool isReversed() const { return reversed; }
    double baseRadius() const { return conf_BaseRadius; }
    bool hasRunningTween() const;

protected:
    // The play's game body, or none for a step no level built (the rabbit's cloud).
    IRabbitGameBody* gameBody() const;
    // The settle animation after a landing or a jump: pop up, tilt, ease back.
    virtual void wobble(double swayRatio, double baseZ = 0);
    // The start of every wobble: the running tween finished, the step popped up and tilted by
    // the clamped ratio. False for a disposed behaviour.
    bool popUpForWobble(double swayRatio, double baseZ);
    virtual void playLandingSound();
    virtual std::optional<std::string> defaultLandingSound() const { return std::string(SE_FOOTSTEPS_NORMAL); }
    // Pictures named base + "_" + two-digit subtype + "$" from the game asset group.
    std::shared_ptr<IPicture> getClip(const std::string& baseName, std::int32_t subNumber) const;
    std::shared_ptr<IPicture> getImage(const std::string& baseName, std::int32_t subNumber, int frame) const;
    static std::string pictureName(const std::string& baseName, std::int32_t subNumber);
    // The level's ice lock, through the step's game body; never for a step without one.
    bool isFreezed() const;
    std::string reflexTextureName() const;
    virtual std::string defaultReflexTextureName() const { return DEFAULT_REFLEX_TEXTURE; }
    std::int32_t reflexTextureIndex() const { return conf_reflexIndex; }
    double reflexTextureScaleXRate() const { return conf_reflexScaleXRate; }
    double reflexTextureScaleYRate() const { return conf_reflexScaleYRate; }
    void overwriteParamsByConfig(const LevelConfigData& config);
    // A water splash at (x, y), added through the target actor.
    void addWaterInpact(double x, double y, double scaleX, double scaleY, IActor& target);
    // The states a saved status may restore; a status naming any other state is refused.
    virtual std::vector<std::string> knownStates() const { return {}; }
    // The step radius over the design radius: how much larger than its pictures the step is.
    double sizeRatio() const;

    // The one animation slot: starting a wobble, spawn or spring first finishes the running one
    // (its properties jump to their end values).
    void finishTween();
    // Puts the tween in the slot and plays it on the tween clock under the behaviour's owner
    // token, so it stops when the behaviour is disposed or destroyed. Without a tween clock
    // (a headless tool) it lands on its end values at once.
    void playTween(platform::Tween next);
    // Runs once the spawn animation has brought the radius back (also when it is finished early).
    virtual void onSpawnEnd() {}
    platform::TweenProperty stepZ();
    platform::TweenProperty stepRotation();
    platform::TweenProperty stepRadius();

    StepData* step;
    platform::Tween tween;
    std::shared_ptr<IPicture> shadow;
    std::int32_t subTypeNumber = 1;
    bool reversed = false;
    double conf_BaseRadius = DESIGN_RADIUS;
    double conf_BaseHeight = DEFAULT_HEIGHT;
    std::optional<std::string> conf_se_land;
    std::optional<std::string> conf_effect_land;
    double conf_effect_land_scale_by_vz = EFFECT_LAND_SCALE_BY_VZ;
    std::optional<std::string> conf_effect_open;
    std::optional<std::string> conf_effect_close;
    bool conf_ghostPush = false;
    double conf_ghostBaseRadius = 10;
    double conf_ghostBaseHeight = 10;
    std::optional<std::string> conf_reflexName;
    std::int32_t conf_reflexIndex = 0;
    double conf_reflexScaleXRate = 4;
    double conf_reflexScaleYRate = 4;

private:
    bool hasGhostVolume() const;

    // Its tweens' owner: ends when the behaviour is disposed.
    platform::Lifetime tweenOwner_;
};

}  // namespace rabbit
