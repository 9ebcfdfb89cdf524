/*
 * Hides the view, reports the achievement and waits. The update, not the end of a sequence, brings
 * on the loop back, once the frame count has passed 240.
 */
#include "scene/title/rabbit/GameOverState.h"

#include <memory>

#include "core/AchievementID.h"
#include "scene/title/rabbit/LoopBackState.h"

namespace rabbit {

GameOverState::GameOverState() : AnimationState(AnimationStateLockKind::HARD, AnimationStatePlaceKind::AREA_SELECT) {}

void GameOverState::initialize() {
    hideView();
    reportAchievement(AchievementID::USAGI_GAMEOVER);
}

void GameOverState::update_(TitleInputHolder&) {
    if (frameCount() > WAIT_COUNT) changeState(std::make_shared<LoopBackState>());
}

}  // namespace rabbit
