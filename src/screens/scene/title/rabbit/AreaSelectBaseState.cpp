/*
 * Gives the states built on it their shared reactions to presses, pulls, swipes and pinches. A
 * press on the rabbit sets the holder's clampReady, and a later update_() turns it into a
 * ClampState once the pointer is above PULL_Y; a release in between clears it. Swipes and pinches
 * change to a motion state directly.
 */
#include "scene/title/rabbit/AreaSelectBaseState.h"

#include <memory>

#include "core/AchievementID.h"
#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AnimationStateCommonHolder.h"
#include "scene/title/rabbit/AreaSelectGenericMotion.h"
#include "scene/title/rabbit/ClampState.h"
#include "scene/title/rabbit/PinchGenericMotion.h"
#include "scene/title/rabbit/TitleAnimationViewManager.h"
#include "scene/title/rabbit/TitleInputHolder.h"

namespace rabbit {

AreaSelectBaseState::AreaSelectBaseState(AnimationStateLockKind lockKind, AnimationStatePlaceKind placeKind)
    : AnimationState(lockKind, placeKind) {}

void AreaSelectBaseState::downHandler(TitleInputHolder& inputHolder) {
    if (inputHolder.isArea(TitleAnimationViewManager::HIT_BASE)) commonHolder().clampReady = true;
    // Runs after the flag is set, so a subclass's hook can still clear it.
    downHandler_(inputHolder);
}

void AreaSelectBaseState::update_(TitleInputHolder& inputHolder) {
    areaSelectUpdate_(inputHolder);
    // Runs even when the step above has just changed the state: the pick-up wins.
    if (commonHolder().clampReady && inputHolder.nowY() < PULL_Y) {
        // Lives in the shared holder, so it would outlast this state if left set.
        commonHolder().clampReady = false;
        changeState(std::make_shared<ClampState>(inputHolder));
    }
}

void AreaSelectBaseState::swipeHandler(TitleInputHolder&, double angle) {
    if (swipeLock_ || !canRabbitManipulate()) return;
    constexpr double r = FLICK_ANGLE_RANGE_RADIAN;
    constexpr double pi = std::numbers::pi;
    const char* label = nullptr;
    // Angles are in radians, with up negative. The bounds are strict, and an angle in none of the
    // four ranges leaves the label null and the state unchanged.
    if (-r < angle && angle < r) {
        reportAchievement(AchievementID::USAGI_TURN);
        label = AnimationLabel::RIGHT_SWIPE;
    } else if (angle < -pi + r || angle > pi - r) {
        // Left needs two tests because pi and -pi are the same direction.
        reportAchievement(AchievementID::USAGI_TURN);
        label = AnimationLabel::LEFT_SWIPE;
    } else if (-pi / 2 - r < angle && angle < -pi / 2 + r) {
        label = AnimationLabel::UP_SWIPE;
    } else if (pi / 2 - r < angle && angle < pi / 2 + r) {
        label = AnimationLabel::DOWN_SWIPE;
    }
    if (label) changeState(std::make_shared<AreaSelectGenericMotion>(label));
}

void AreaSelectBaseState::pinchInHandler() { changeState(std::make_shared<PinchGenericMotion>(AnimationLabel::PINCH_IN)); }

void AreaSelectBaseState::pinchOutHandler() {
    changeState(std::make_shared<PinchGenericMotion>(AnimationLabel::PINCH_OUT));
}

}  // namespace rabbit
