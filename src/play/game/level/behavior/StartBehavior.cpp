/*
 * Gives the step a fixed size and its picture and, when the rabbit stands on it, records the
 * respawn point and returns the game to Neutral, without the base class's item handling.
 */
#include "game/level/behavior/StartBehavior.h"

#include "game/IRabbitGameBody.h"
#include "game/actor/IActorGraphic.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/StepData.h"

namespace rabbit {

void StartBehavior::onInit() {
    step->radius = START_RADIUS;
    step->height = DEFAULT_HEIGHT;
}

void StartBehavior::onViewInit(IStepView& view) { view.graphic().addChild(getImage(PICTURE, 1, 0)); }

void StartBehavior::onPlayerStand(IPlayer& rabbit) {
    rabbit.updateRespawnPoint(*step);
    IRabbitGameBody* body = gameBody() ? gameBody() : rabbit.scene();
    if (body) body->changeState(GameBodyState::Neutral);
}

}  // namespace rabbit
