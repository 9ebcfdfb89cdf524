// PoleBehavior: a tall post in the water. The rabbit cannot stand on it: flying into it pushes
// the rabbit out, a hit from the front knocks it back with a bump, and a rabbit with the pestle
// smashes it into rubble for a while. It fades while the rabbit is behind it.
#pragma once

#include <cstdint>
#include <memory>

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class PoleBehavior : public StepBehaviorBase {
public:
    static constexpr const char* STATE_NORMAL = "normal";
    static constexpr const char* STATE_INTERVAL = "interval";
    static constexpr const char* STATE_PULVERIZED = "pulverized";
    static constexpr const char* PICTURE = "OBJ_POLE";
    static constexpr const char* SHADOW = "OBJ_SHADOW_POLE";
    static constexpr const char* SE_ACTION_BUMP = "SE_ACTION_BUMP";
    static constexpr const char* SE_ITEM_BREAK_ROCK = "SE_ITEM_BREAK_ROCK";
    // The pole's own size, given before its configurations apply.
    static constexpr double POLE_RADIUS = 30;
    static constexpr double POLE_HEIGHT = 600;
    // How far beyond the radius, across, a front hit still bumps.
    static constexpr double BUMP_THRESHOLD = 10;
    // Updates the pole shakes after a bump; the shake is bumpTimer / BUMP_SHAKE_DIVISOR wide.
    static constexpr std::int32_t BUMP_STEPS = 50;
    static constexpr double BUMP_SHAKE_DIVISOR = 10;
    // A bumped rabbit keeps a quarter of its speed, backward; its stars fly at this speed.
    static constexpr double BUMP_REBOUND = 4;
    static constexpr double STAR_SPEED = 9;
    // Steps a pestle hit holds the rabbit, updates until the pole breaks, updates in rubble.
    static constexpr int PESTLE_PARALYSIS = 10;
    static constexpr std::int32_t PULVERIZE_STEPS = 10;
    static constexpr std::int32_t REBUILD_STEPS = 200;
    static constexpr std::int32_t BLINK_STEPS = 50;
    // The rubble's height, whatever the configuration.
    static constexpr double RUBBLE_HEIGHT = 10;
    // Fading while the rabbit is behind: per update, and the faintest.
    static constexpr double FADE_STEP = 0.02;
    static constexpr double FADE_MIN = 0.4;
    static constexpr double VIEW_VANISH_MARGIN_TOP = 300;
    static constexpr double VIEW_VANISH_MARGIN_X = 20;
    static constexpr double VIEW_VANISH_MARGIN_BOTTOM = 120;

    explicit PoleBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "pole"; }
    bool isRespawnable() const override { return false; }
    bool isLandable() const override { return false; }
    void onInit() override;
    void setConfigs(const std::vector<LevelConfigData>& configs) override;
    void onUpdate() override;
    void onPlayerLanding(IPlayer& rabbit) override;
    void onPlayerCollision(IPlayer& rabbit) override;
    void onPlayerStand(IPlayer&) override {}
    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;
    void onReflexInit(IStepReflex& reflection, IStepView& view) override;
    void onStepChangeState(const std::string& state, IStepView& view, IStepReflex& reflection,
                           bool isImmediateChange = false) override;
    Rect calcViewRectFromArea(const Rect& rectangle) const override;

    std::int32_t bumpTimer = 0;
    std::int32_t pulverizeInterval = PULVERIZE_STEPS;
    std::int32_t rebuildInterval = -1;
    int viewFrame = 0;

protected:
    std::string defaultReflexTextureName() const override { return SHADOW; }
    std::vector<std::string> knownStates() const override { return {STATE_NORMAL, STATE_INTERVAL, STATE_PULVERIZED}; }

private:
    void pushOut(IPlayer& rabbit) const;
    void bump(IPlayer& rabbit);
    void fade(IStepView& view) const;
    void showFrames();

    std::shared_ptr<IPicture> surface;
    std::shared_ptr<IPicture> shadowClip;
};

}  // namespace rabbit
