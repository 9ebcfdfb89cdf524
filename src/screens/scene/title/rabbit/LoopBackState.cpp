/*
 * Keeps the view hidden and checks the scene kind until the title or the main step is out of view,
 * then starts the standing state belonging to that place.
 */
#include "scene/title/rabbit/LoopBackState.h"

#include <memory>

#include "scene/title/rabbit/AreaSelectStayState.h"
#include "scene/title/rabbit/TitleStayState.h"

namespace rabbit {

LoopBackState::LoopBackState() : AnimationState(AnimationStateLockKind::HARD, AnimationStatePlaceKind::TITLE) {}

void LoopBackState::initialize() { hideView(); }

// Entering where the scene is not looking keeps the sudden appearance unseen. The title is tested
// first, so it wins if neither place is visible; true reports that a change was asked for.
bool LoopBackState::taskState_(const std::string& titleSceneKind) {
    if (!titleVisible(titleSceneKind)) {
        changeState(std::make_shared<TitleStayState>());
        return true;
    }
    if (!areaSelectVisible(titleSceneKind)) {
        changeState(std::make_shared<AreaSelectStayState>(0));
        return true;
    }
    return false;
}

void LoopBackState::view_sequenceEndHandler() { viewLoop(); }

}  // namespace rabbit
