#include "game/level/behavior/DirtBehavior.h"

#include "game/actor/player/IPlayer.h"
#include "game/level/StepData.h"
#include "game/level/behavior/NormalBehavior.h"

namespace rabbit {

void DirtBehavior::onInit() { step->height = conf_BaseHeight; }

void DirtBehavior::onViewInit(IStepView& view) {
    StepBehaviorBase::onViewInit(view);
    NormalBehavior::addSurface(view, getClip(PICTURE, subTypeNumber), sizeRatio(), step->height);
}

void DirtBehavior::onPlayerStand(IPlayer& rabbit) {
    StepBehaviorBase::onPlayerStand(rabbit);
    rabbit.setJumpRate(MUD_JUMP_RATE);
}

// The launch of the jump leaving the mud is computed before the bond ends, so that jump keeps
// the mud's rate; whatever ends the bond restores the plain speed.
void DirtBehavior::onPlayerAway(IPlayer& rabbit) {
    StepBehaviorBase::onPlayerAway(rabbit);
    rabbit.setJumpRate();
}

}  // namespace rabbit
