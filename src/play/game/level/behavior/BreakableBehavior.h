// BreakableBehavior: a step that cracks once stood on, breaks a while later (not solid), and
// comes back whole after a pause, blinking before it does.
#pragma once

#include <cstdint>
#include <memory>

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class BreakableBehavior : public StepBehaviorBase {
public:
    static constexpr const char* STATE_NORMAL = "normal";
    static constexpr const char* STATE_PRESSED = "pressed";
    static constexpr const char* STATE_BROKEN = "broken";
    static constexpr const char* PICTURE = "OBJ_BREAKSTEP";
    static constexpr const char* DISAPPEARED_PICTURE = "OBJ_DISAPPEARED";
    static constexpr const char* SE_FOOTSTEPS_COMMON_HARD = "SE_FOOTSTEPS_COMMON_HARD";
    static constexpr const char* SE_GIMMICK_BREAKING = "SE_GIMMICK_BREAKING";
    static constexpr const char* SE_GIMMICK_BREAK_DOWN = "SE_GIMMICK_BREAK_DOWN";
    // Gauge lost per unfrozen fixed step once pressed: a whole gauge lasts 125 steps.
    static constexpr double CRASH_RATE = 0.008;
    // Fixed steps a broken step stays away; it blinks through the last BLINK_STEPS of them.
    static constexpr std::int32_t REBUILD_STEPS = 200;
    static constexpr std::int32_t BLINK_STEPS = 50;
    // The cracking clip advances one frame per eighth of the gauge lost, up to its last crack.
    static constexpr double CRACK_FRAMES_PER_GAUGE = 8;
    static constexpr int LAST_CRACK_FRAME = 3;
    // Below this gauge the glowing overlay shows, fully lit as the gauge reaches 0.
    static constexpr double OVERLAY_GAUGE = 0.09;
    static constexpr double OVERLAY_FADE = 0.1;

    explicit BreakableBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "breakable"; }
    bool isRespawnable() const override { return false; }
    void onInit() override;
    void onUpdate() override;
    void onPlayerStand(IPlayer& rabbit) override;
    void onDefreezedDuringPlayerLanding(IPlayer& rabbit) override;
    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;
    void onReflexUpdate(IStepReflex& reflection, IStepView& view) override;
    void onStepChangeState(const std::string& state, IStepView& view, IStepReflex& reflection,
                           bool isImmediateChange = false) override;

    // 1 (whole) down to 0.
    double crashGauge = 1;
    // Fixed steps until a broken step returns; -1 while not broken.
    std::int32_t rebuildInterval = -1;

protected:
    void playLandingSound() override;
    std::optional<std::string> defaultLandingSound() const override { return std::string(SE_FOOTSTEPS_COMMON_HARD); }
    std::vector<std::string> knownStates() const override { return {STATE_NORMAL, STATE_PRESSED, STATE_BROKEN}; }

    virtual std::string pictureBase() const { return PICTURE; }
    // The cracking clip, its last crack as a glowing overlay, and the empty water it leaves.
    std::shared_ptr<IPicture> surfaceClip() const { return getClip(pictureBase(), subTypeNumber); }
    std::shared_ptr<IPicture> overlayImage() const { return getImage(pictureBase(), subTypeNumber, LAST_CRACK_FRAME); }
    std::shared_ptr<IPicture> disappearedImage() const { return getImage(DISAPPEARED_PICTURE, subTypeNumber, 0); }
    virtual std::string defaultBreaking() const { return SE_GIMMICK_BREAKING; }
    virtual std::string defaultBreakDownSound() const { return SE_GIMMICK_BREAK_DOWN; }

private:
    void playCrackingSound();

    std::shared_ptr<IPicture> surface_;
    std::shared_ptr<IPicture> overlay_;
    std::shared_ptr<IPicture> disappeared_;
};

}  // namespace rabbit
