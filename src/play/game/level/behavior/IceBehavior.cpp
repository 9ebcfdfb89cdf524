/*
 * Lets the rabbit slide on a step by handing its contacts to the IceSlide member. Landing starts
 * the slide, each landed update carries it on, slipping out passes the remaining speed to the
 * rabbit, and leaving clears it.
 */
#include "game/level/behavior/IceBehavior.h"

#include "game/actor/IActorGraphic.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/StepData.h"

namespace rabbit {

void IceBehavior::onInit() { step->height = conf_BaseHeight; }

void IceBehavior::onViewInit(IStepView& view) {
    auto surface = getClip(PICTURE, subTypeNumber);
    const double k = sizeRatio();
    surface->setScaleX(k);
    surface->setScaleY(k);
    // Negative y is upward, so the surface sits at the step's top.
    surface->setY(-step->height);
    view.graphic().addChild(surface);
}

void IceBehavior::onPlayerLanding(IPlayer& rabbit) {
    slide_.land(rabbit, *step);
}

void IceBehavior::onLandedPlayerUpdate(IPlayer& rabbit) {
    StepBehaviorBase::onLandedPlayerUpdate(rabbit);
    slide_.carry(rabbit);
}

void IceBehavior::onPlayerSlippingOut(IPlayer& rabbit) { slide_.slipOut(rabbit); }

void IceBehavior::onPlayerAway(IPlayer& rabbit) {
    StepBehaviorBase::onPlayerAway(rabbit);
    // The slide is cleared so that no speed is left over for the next landing.
    slide_.clear();
    // Where the rabbit slid to, or the rim it slid off, is where it comes back.
    rabbit.updateRespawnPoint(*step);
}

}  // namespace rabbit
