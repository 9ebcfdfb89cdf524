// ColorSwitchBehavior: a red or blue step that is solid only while the level's colour is its
// own; the rabbit flips the level colour with every jump, so the player hops from one colour
// to the other. The switch follows the colour at every level update and bounces as it turns.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class ColorSwitchBehavior : public StepBehaviorBase {
public:
    // Key of the level colour in the game body's level status.
    static constexpr const char* PARAM_COLOR = "colorSwitch_color";
    static constexpr const char* RED = "red";
    static constexpr const char* BLUE = "blue";
    // Shown and solid: the switch of the current colour.
    static constexpr const char* STATE_NORMAL = "off";
    // Not solid: the switch of the other colour.
    static constexpr const char* STATE_DISAPPEARED = "disappeared";
    static constexpr const char* RED_PICTURE = "OBJ_YUUGAO";
    static constexpr const char* BLUE_PICTURE = "OBJ_ASAGAO";
    static constexpr const char* PLAIN_PICTURE = "OBJ_STEP";
    static constexpr const char* SE_FOOTSTEPS_COLOR = "SE_FOOTSTEPS_COLOR";
    // The splashes of coming and going: drops, ground speeds, upward speeds.
    static constexpr int OPEN_DROPS = 7;
    static constexpr int CLOSE_DROPS = 2;
    static constexpr double SPLASH_MIN_SPEED = 2;
    static constexpr double SPLASH_MAX_SPEED = 5;
    static constexpr double SPLASH_MIN_RISE = 3;
    static constexpr double SPLASH_MAX_RISE = 5;
    // The squash and stretch of a change, stepped once per view update.
    static constexpr double BOUNCE_SQUASH_X = 0.6;
    static constexpr double BOUNCE_STRETCH_Y = 1.5;
    static constexpr double BOUNCE_SECONDS = 0.5;
    static constexpr double BOUNCE_AMPLITUDE = 0.6;
    static constexpr double BOUNCE_PERIOD = 0.0005;
    // The reflection of a hidden switch, as a share of a shown one's.
    static constexpr double HIDDEN_REFLEX_SCALE = 0.4;

    explicit ColorSwitchBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "colorSwitch"; }
    void setParams(const nlohmann::json& record) override;
    void onInit() override;
    void onUpdate() override;
    void onPlayerRespawning(IPlayer& rabbit) override;
    void addOpeningEffect(IStepView& view) override;
    void addClosingEffect(IStepView& view) override;
    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;
    void onReflexUpdate(IStepReflex& reflection, IStepView& view) override;
    void onStepChangeState(const std::string& state, IStepView& view, IStepReflex& reflection,
                           bool isImmediateChange = false) override;

    // The switch's colour from the record's "switchColor"; none when the record gives none.
    std::optional<std::string> colorName;

    bool isBouncing() const { return surfaceTween.isPlaying(); }

protected:
    std::optional<std::string> defaultLandingSound() const override { return std::string(SE_FOOTSTEPS_COLOR); }
    std::vector<std::string> knownStates() const override { return {STATE_NORMAL, STATE_DISAPPEARED}; }

private:
    // The level colour, none while the level has none (or no game body knows it).
    std::optional<std::string> levelColor() const;
    void splash(IStepView& view, int drops);
    void bounce();

    std::shared_ptr<IPicture> surface;
    platform::Tween surfaceTween;
};

}  // namespace rabbit
