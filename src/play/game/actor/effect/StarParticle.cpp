/*
 * Moves at the constant speed its creator sets, without slowing or fading, and vanishes after 12
 * moves.
 */
#include "game/actor/effect/StarParticle.h"

#include "game/actor/ActorManager.h"

namespace rabbit {

void StarParticle::initialize() {
    registerEffect(ActorManager::LAYER_SCREEN);
    addImage(PICTURE);
}

void StarParticle::main() {
    ++count_;
    x_ += vx;
    y_ += vy;
    if (count_ >= LIFE) vanish();
}

}  // namespace rabbit
