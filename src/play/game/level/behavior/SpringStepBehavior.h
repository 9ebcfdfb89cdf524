// SpringStepBehavior: what the bouncing steps (trampoline, updraft fan) share: the spring of
// their picture, the take-off effects of a bounce and the nudge that keeps a still rabbit from
// bouncing in place.
#pragma once

#include "game/level/behavior/StepBehaviorBase.h"

namespace rabbit {

class SpringStepBehavior : public StepBehaviorBase {
public:
    // Below this ground speed a bounced rabbit is nudged outward.
    static constexpr double V_ZERO_THRESHOLD = 1;
    // The squash the spring starts from, and how it settles back to rest.
    static constexpr double SPRING_SQUASH = -0.14;
    static constexpr double SPRING_SECONDS = 1.6;
    static constexpr double SPRING_AMPLITUDE = 2;
    static constexpr double SPRING_PERIOD = 0.0002;
    // The splash of a bounce: drops, their ground speeds and upward speeds.
    static constexpr int SPLASH_COUNT = 10;
    static constexpr double SPLASH_MIN_SPEED = 2;
    static constexpr double SPLASH_MAX_SPEED = 6;
    static constexpr double SPLASH_MIN_RISE = 3;
    static constexpr double SPLASH_MAX_RISE = 5;

    explicit SpringStepBehavior(StepData& owner) : StepBehaviorBase(owner) {}

    bool isRespawnable() const override { return false; }
    void onInit() override;

    // The spring's offset of the picture scale, 0 at rest.
    double springScale = 0;

protected:
    // The rabbit's take-off smoke, a splash around it and a shock-wave ring.
    void addBounceEffects(IPlayer& rabbit);
    // Finishes the running tween, squashes the picture and lets it spring back.
    void startSpring();
    // A rabbit with almost no ground speed gets speed 1 pointing from the step's centre to it
    // (screen units), or toward the goal (-y) when it is exactly at the centre.
    void nudge(IPlayer& rabbit) const;
};

}  // namespace rabbit
