/*
 * Throws a landing rabbit back up and shows the recoil through springScale, which the view update
 * turns into the picture's size.
 */
#include "game/level/behavior/TrampolineBehavior.h"

#include "game/actor/IActorGraphic.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"

namespace rabbit {

void TrampolineBehavior::onPlayerLanding(IPlayer& rabbit) {
    LevelMedia::get().playSound(SE_BOUNCE);
    LevelMedia::get().playSound(SE_JUMP);
    addBounceEffects(rabbit);
    startSpring();
    nudge(rabbit);
    // The speed is set, not mirrored as on the updraft, so a short and a long fall give the same
    // bounce.
    rabbit.setVz(BOUNCE_VZ);
    rabbit.changePlayerState(PlayerState::Jump);
}

void TrampolineBehavior::onViewInit(IStepView& view) {
    surface_ = getClip(PICTURE, subTypeNumber);
    const double k = sizeRatio();
    surface_->setScaleX(k);
    surface_->setScaleY(k);
    surface_->setY(-step->height);
    view.graphic().addChild(surface_);
}

void TrampolineBehavior::onViewUpdate(IStepView&) {
    if (!surface_) return;
    // A springScale of -0.1 draws the picture at 0.9 of its size.
    const double scale = sizeRatio() * (1 + springScale);
    surface_->setScaleX(scale);
    surface_->setScaleY(scale);
}

}  // namespace rabbit
