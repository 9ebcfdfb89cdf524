/*
 * Leaves cracking, breaking and returning to BreakableBehavior and hands the rabbit's landing,
 * standing updates, slipping out and leaving to one IceSlide, which is cleared once the rabbit is
 * away.
 */
#include "game/level/behavior/BreakableIceBehavior.h"

#include "game/actor/player/IPlayer.h"
#include "game/level/StepData.h"

namespace rabbit {

void BreakableIceBehavior::onPlayerLanding(IPlayer& rabbit) {
    slide_.land(rabbit, *step);
}

void BreakableIceBehavior::onLandedPlayerUpdate(IPlayer& rabbit) {
    StepBehaviorBase::onLandedPlayerUpdate(rabbit);
    slide_.carry(rabbit);
}

void BreakableIceBehavior::onPlayerSlippingOut(IPlayer& rabbit) { slide_.slipOut(rabbit); }

void BreakableIceBehavior::onPlayerAway(IPlayer& rabbit) {
    StepBehaviorBase::onPlayerAway(rabbit);
    slide_.clear();
}

}  // namespace rabbit
