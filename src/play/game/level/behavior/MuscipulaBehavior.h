// MuscipulaBehavior: the fly trap. The rabbit may land on it but must leave in time: once
// landed on, the trap trembles, pulls the rabbit to its centre, glows and swells, and after
// 125 fixed steps snaps shut. A rabbit still on it is eaten. The shut trap is no ground (a
// ghost) and opens again 200 fixed steps later with a small pop.
#pragma once

#include <cstdint>
#include <memory>

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class MuscipulaBehavior : public StepBehaviorBase {
public:
    static constexpr const char* STATE_NORMAL = "normal";
    static constexpr const char* STATE_PRESSED = "pressed";
    static constexpr const char* STATE_CLOSED = "closed";
    // Closing gauge below which the glow overlay shows and the trap swells.
    static constexpr double OVERLAY_BORDER = 0.1;
    // Gauge lost per unfrozen fixed step while pressed: shut after 125 steps.
    static constexpr double GAUGE_FALL = 0.008;
    // Fixed steps the trap stays shut.
    static constexpr std::int32_t OPEN_INTERVAL = 200;
    // Fixed steps of the pop after opening, and the scale lost per remaining step.
    static constexpr std::int32_t AFTER_OPEN_STEPS = 5;
    static constexpr double AFTER_OPEN_SHRINK = 0.05;
    // The snap: while the shut counter is above SNAP_UNTIL the trap squashes flat...
    static constexpr std::int32_t SNAP_UNTIL = 195;
    static constexpr double SNAP_SHRINK_X = 0.01;
    static constexpr double SNAP_STRETCH_Y = 0.1;
    // ...and in its last REOPEN_FROM steps it bulges before opening.
    static constexpr std::int32_t REOPEN_FROM = 10;
    static constexpr double REOPEN_SHRINK_X = 0.01;
    static constexpr double REOPEN_STRETCH_Y = 0.02;
    // Swelling per unit of gauge below the overlay border.
    static constexpr double SWELL_RATE = 2;
    // Trembling: gauge ranges centred at these values, half width and amplitude factor.
    static constexpr double TREMBLE_CENTRE_EARLY = 0.7;
    static constexpr double TREMBLE_CENTRE_LATE = 0.3;
    static constexpr double TREMBLE_HALF_WIDTH = 0.2;
    static constexpr double TREMBLE_FACTOR = 20;
    // The pull: one unit per fixed step, along one of 128 directions, until within this distance.
    static constexpr double PULL_STEP = 1;
    static constexpr int PULL_DIRECTIONS = 128;
    static constexpr double PULL_NEAR = 1;
    // How far above the water a shut trap's view reaches for the depth sort.
    static constexpr double CLOSED_VIEW_TOP = 200;
    // The snap's shock-wave ring: its scale and its height above the view, per unit of size.
    static constexpr double RING_SCALE = 1.5;
    static constexpr double RING_RISE = 150;
    static constexpr const char* PICTURE = "OBJ_MUSCIPULA";
    static constexpr const char* SE_SNAP = "SE_GIMMICK_BEARTRAP";
    static constexpr const char* SE_LAND = "SE_FOOTSTEPS_FLOWER";

    explicit MuscipulaBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    std::string typeName() const override { return "muscipula"; }
    bool isRespawnable() const override { return false; }
    double viewTop() const override;
    Point getGraphicCriterion() const override;

    void onInit() override;
    void onUpdate() override;
    void onPlayerStand(IPlayer& rabbit) override;
    void onLandedPlayerUpdate(IPlayer& rabbit) override;
    void onPlayerSlippingOut(IPlayer& rabbit) override;

    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;
    void onReflexUpdate(IStepReflex& reflection, IStepView& view) override;
    void onStepChangeState(const std::string& state, IStepView& view, IStepReflex& reflection,
                           bool isImmediateChange = false) override;

    // Read by tests.
    double closingGauge() const { return closingGauge_; }
    std::int32_t openInterval() const { return openInterval_; }
    std::int32_t afterOpenCount() const { return afterOpenCount_; }
    double currentScaleX() const { return currentScaleX_; }
    double currentScaleY() const { return currentScaleY_; }
    Point shakeOffset() const { return shakeOffset_; }
    double reflexScaleY() const { return reflexScaleY_; }

protected:
    std::shared_ptr<IPicture> surfaceClip() const;
    std::shared_ptr<IPicture> overlayImage() const;
    std::optional<std::string> defaultLandingSound() const override { return std::string(SE_LAND); }
    std::vector<std::string> knownStates() const override { return {STATE_NORMAL, STATE_PRESSED, STATE_CLOSED}; }

private:
    bool isState(const char* state) const;
    void updateOpen(double k);
    void updatePressed(double k);
    void updateClosed(double k);
    void setScale(double sx, double sy);

    double closingGauge_ = 1;
    std::int32_t openInterval_ = -1;
    std::int32_t afterOpenCount_ = 0;
    double currentScaleX_ = 1;
    double currentScaleY_ = 1;
    Point shakeOffset_{0, 0};
    double reflexScaleY_ = 1;
    std::shared_ptr<IPicture> surface_;
    std::shared_ptr<IPicture> overlay_;
};

}  // namespace rabbit
