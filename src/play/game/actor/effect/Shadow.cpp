/*
 * Copies the target's ground position each step and derives size and opacity from the height
 * between them; with the target gone it stays as it last was.
 */
#include "game/actor/effect/Shadow.h"

#include <algorithm>

#include "game/actor/ActorManager.h"

namespace rabbit {

Shadow::Shadow(IActor& target) : target_(target) {
    z_ = -10;
    prio_ = -1;
    x_ = target.x();
    y_ = target.y();
}

void Shadow::initialize() {
    registerEffect(ActorManager::LAYER_MAIN);
    addImage(PICTURE);
}

void Shadow::main() {
    IActor* target = target_.get();
    if (!target) return;
    x_ = target->x();
    y_ = target->y();
    // Up is negative, so a target at -210 over a shadow at -10 gives 200: scale 0.8, opacity 0.6.
    const double d = z_ - target->z();
    setScale(1 - d / 1000);
    graphic().setAlpha(std::max(MIN_ALPHA, 1 - d / 500));
}

}  // namespace rabbit
