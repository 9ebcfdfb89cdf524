/*
 * Holds the slide speed between updates: land sets it from the rabbit's velocity, carry moves the
 * rabbit and weakens it, slipOut reads it.
 */
#include "game/level/behavior/IceSlide.h"

#include "game/actor/player/IPlayer.h"

namespace rabbit {

void IceSlide::land(IPlayer& rabbit, StepData& step) {
    rabbit.landOn(step);
    slipX = rabbit.vx() * LANDING_SHARE;
    slipY = rabbit.vy() * LANDING_SHARE;
    rabbit.changePlayerState(PlayerState::Landing);
}

void IceSlide::carry(IPlayer& rabbit) {
    // Screen units: y is not scaled.
    rabbit.setX(rabbit.x() + slipX);
    // The move uses the speed from before friction, so the first update covers the full landing
    // share.
    rabbit.setY(rabbit.y() + slipY);
    slipX /= FRICTION;
    slipY /= FRICTION;
    rabbit.setVx(slipX);
    rabbit.setVy(slipY);
}

void IceSlide::slipOut(IPlayer& rabbit) const {
    rabbit.setVx(slipX * SLIP_OUT_SHARE);
    rabbit.setVy(slipY * SLIP_OUT_SHARE);
    rabbit.startFallIfStanding();
}

}  // namespace rabbit
