// AreaSelectBaseState: the base of the states on the main step that may be picked up, swiped and
// pinched: a press on the rabbit dragged up past the pick-up height lifts it.
#pragma once

#include <numbers>

#include "scene/title/rabbit/AnimationState.h"

namespace rabbit {

class AreaSelectBaseState : public AnimationState {
public:
    // A finger above this height lifts a rabbit pressed on.
    static constexpr double PULL_Y = 650;
    // How far off an axis a swipe may point, in degrees and radians.
    static constexpr double FLICK_ANGLE_RANGE = 20;
    static constexpr double FLICK_ANGLE_RANGE_RADIAN = FLICK_ANGLE_RANGE * std::numbers::pi / 180;

    AreaSelectBaseState(AnimationStateLockKind lockKind, AnimationStatePlaceKind placeKind);

    void downHandler(TitleInputHolder& inputHolder) final;
    void swipeHandler(TitleInputHolder& inputHolder, double angle) override;
    void pinchInHandler() override;
    void pinchOutHandler() override;

protected:
    void update_(TitleInputHolder& inputHolder) final;
    virtual void downHandler_(TitleInputHolder&) {}
    virtual void areaSelectUpdate_(TitleInputHolder&) {}

    bool swipeLock_ = false;
};

}  // namespace rabbit
