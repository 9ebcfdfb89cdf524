/*
 * Plays the splash, then either returns the rabbit to the step or ends the game. Falls are counted
 * in the shared holder, because each fall gets a new state object.
 */
#include "scene/title/rabbit/MissState.h"

#include <memory>

#include "core/AchievementID.h"
#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AnimationStateCommonHolder.h"
#include "scene/title/rabbit/AreaSelectGenericMotion.h"
#include "scene/title/rabbit/GameOverState.h"

namespace rabbit {

MissState::MissState() : AnimationState(AnimationStateLockKind::HARD, AnimationStatePlaceKind::AREA_SELECT) {}

void MissState::initialize() {
    changeViewLabel(AnimationLabel::DROPLET);
    setNeedWarp();
}

void MissState::view_sequenceEndHandler() {
    auto& holder = commonHolder();
    // Starting from 0, two falls give 1 and 2 and lead back to the step; the third gives 3 and
    // goes past this branch.
    if (++holder.missCount < GAME_OVER_COUNT) {
        viewSetPlaceAreaSelect();
        reportAchievement(AchievementID::USAGI_DROP_WATER);
        changeState(std::make_shared<AreaSelectGenericMotion>(AnimationLabel::RETURN));
        return;
    }
    // Cleared so that the next round again allows two falls before the game over.
    holder.missCount = 0;
    changeState(std::make_shared<GameOverState>());
}

}  // namespace rabbit
