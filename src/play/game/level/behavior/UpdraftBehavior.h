// UpdraftBehavior: a fan in the water whose wind lifts a rabbit flying over it and keeps it
// drifting outward; a rabbit coming down on it bounces off. The rabbit never stands on it.
#pragma once

#include <memory>

#include "game/level/behavior/SpringStepBehavior.h"

namespace rabbit {

class IActorGraphic;

class UpdraftBehavior : public SpringStepBehavior {
public:
    static constexpr const char* PICTURE = "OBJ_UPDRAFT_FAN";
    static constexpr const char* SHADOW = "OBJ_SHADOW_STEP";
    static constexpr const char* SE_WIND = "SE_GIMMICK_PROPELLER";
    // The wind reaches this far above the fan.
    static constexpr double AIR_HEIGHT = 400;
    // The lift per fixed step (upward) and the balloon taps it gives back.
    static constexpr double LIFT = 1.3;
    static constexpr int FLOAT_TAPS = 10;
    // The fan's turn per fixed step, in 256ths of a turn: bounds, spin-up over a rabbit and
    // slow-down otherwise.
    static constexpr double ROTATION_SPEED_MAX = 10;
    static constexpr double ROTATION_SPEED_MIN = 0.1;
    static constexpr double ROTATION_SPEED_UP = 0.8;
    static constexpr double ROTATION_SLOW_DOWN = 0.2;
    // The shadow's and the water dips' share of a plain step's.
    static constexpr double REFLEX_SCALE_RATE = 0.3;
    // Fixed steps between two wind sounds, and the count a still fan restarts from, so that the
    // first sound comes soon after a rabbit arrives.
    static constexpr int SOUND_INTERVAL = 180;
    static constexpr int ABOVE_COUNT_START = 170;
    // The picture is seen from the side: flattened to this share of its height.

    explicit UpdraftBehavior(StepData& owner) : SpringStepBehavior(owner) {}

    std::string typeName() const override { return "updraft"; }
    double waveRadius() const override;
    double wobbleWaveRadius() const override;
    void onUpdate() override;
    void duringPlayerAbove(IPlayer& rabbit) override;
    void onPlayerLanding(IPlayer& rabbit) override;
    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;
    void onReflexInit(IStepReflex& reflection, IStepView& view) override;

    double rotationSpeed = ROTATION_SPEED_MIN;
    int aboveCount = ABOVE_COUNT_START;

protected:
    virtual void playWindSound();
    // The bounce is silent.
    std::optional<std::string> defaultLandingSound() const override { return std::nullopt; }

private:
    void scaleContainer();

    std::shared_ptr<IActorGraphic> container_;
    std::shared_ptr<IPicture> fan_;
};

}  // namespace rabbit
