/*
 * Moves an airborne rabbit frame by frame and picks the state that follows its landing. A derived
 * state supplies the starting speed and the sequence; the update adds gravity and moves the view
 * until the foot line is passed, and land() then chooses by x alone.
 */
#include "scene/title/rabbit/DropBaseState.h"

#include <algorithm>
#include <memory>

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AreaSelectGenericMotion.h"
#include "scene/title/rabbit/EdgeBackState.h"
#include "scene/title/rabbit/EdgeFrontState.h"
#include "scene/title/rabbit/LoopBackState.h"
#include "scene/title/rabbit/MissState.h"
#include "scene/title/rabbit/TitleAnimationViewManager.h"

namespace rabbit {

DropBaseState::DropBaseState() : AnimationState(AnimationStateLockKind::HARD, AnimationStatePlaceKind::AREA_SELECT) {
    setNeedWarp();
}

void DropBaseState::update_(TitleInputHolder&) {
    // The cap limits falling only. An upward start of -30 becomes -26, then -22, so the rabbit
    // rises before it falls.
    vy_ = std::min(vy_ + GRAVITY, MAX_VY);
    vx_ *= FRICTION;
    vy_ *= FRICTION;
    double x = getViewX() + vx_;
    double y = getViewY() + vy_;
    if (y > TitleAnimationViewManager::RABBIT_BASE_Y) {
        // Sets the view on the line before the change of state: the edge states read their
        // position from the view and would otherwise stay below it.
        viewMove(x, TitleAnimationViewManager::RABBIT_BASE_Y);
        land(x);
        return;
    }
    viewMove(x, y);
}

// Each limit belongs to the zone on its right: an x of exactly 1400 lands on the step, and 2900
// loops back.
void DropBaseState::land(double x) {
    if (x < LAND_BACK_EDGE) changeState(std::make_shared<MissState>());
    else if (x < LAND_STEP) changeState(std::make_shared<EdgeBackState>());
    else if (x < LAND_FRONT_EDGE) changeState(std::make_shared<AreaSelectGenericMotion>(AnimationLabel::CLAMP_END));
    else if (x < LAND_WATER_BEYOND) changeState(std::make_shared<EdgeFrontState>());
    else if (x < LAND_LOOP_BACK) changeState(std::make_shared<MissState>());
    else changeState(std::make_shared<LoopBackState>());
}

}  // namespace rabbit
