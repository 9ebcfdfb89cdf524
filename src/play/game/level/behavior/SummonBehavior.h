// SummonBehavior: what the summoned animals share: a flower that comes up out of the water
// with a splash, knows whether the rabbit stands on it, grows slightly while lifted and keeps
// the tilt of its last wobble. Each animal says how its picture and shadow look.
#pragma once

#include "game/level/behavior/FlowerBehavior.h"

namespace rabbit {

class SummonBehavior : public FlowerBehavior {
public:
    static constexpr const char* STATE_NORMAL = "normal";
    static constexpr const char* STATE_LANDED = "landed";
    static constexpr const char* PICTURE = "OBJ_ANIMAL_APPEAR";
    static constexpr const char* SHADOW = "OBJ_SHADOW_ANIMAL_APPEAR";
    // Water drops of the appearance.
    static constexpr int SPLASH_DROPS = 40;
    // How much the picture grows per unit of lift.
    static constexpr double LIFT_GROWTH = 0.002;

    explicit SummonBehavior(StepData& owner) : FlowerBehavior(owner) {}

    void onInit() override;
    void onPlayerStand(IPlayer& rabbit) override;
    void onPlayerAway(IPlayer& rabbit) override;
    void addOpeningEffect(IStepView& view) override;
    void onViewInit(IStepView& view) override;
    void onViewUpdate(IStepView& view) override;
    void onReflexInit(IStepReflex& reflection, IStepView& view) override;
    void onReflexUpdate(IStepReflex& reflection, IStepView& view) override;

protected:
    // The animal's look for this view update: its picture already scaled by `scale`.
    virtual void showPicture(IPicture& picture, double scale) = 0;
    virtual void showShadow(IPicture& shadowClip) = 0;
    bool isLanded() const;
    // Pops up and tilts, then only the height settles: the tilt stays until the next wobble.
    void wobble(double swayRatio, double baseZ = 0) override;
    // The footstep once the appearance has brought the animal to its size.
    void onSpawnEnd() override;
    std::vector<std::string> knownStates() const override { return {STATE_NORMAL, STATE_LANDED}; }

private:
    void placeShadow(IStepReflex& reflection, IStepView& view);
};

}  // namespace rabbit
