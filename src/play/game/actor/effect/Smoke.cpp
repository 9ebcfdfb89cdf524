/*
 * Damps its speed by 1.1 a step, so the puff slides at most 11 times its first speed in total.
 */
#include "game/actor/effect/Smoke.h"

#include "game/actor/ActorManager.h"

namespace rabbit {

void Smoke::initialize() {
    registerEffect(ActorManager::LAYER_SCREEN);
    addImage(PICTURE);
}

void Smoke::main() {
    ++count_;
    x_ += vx;
    y_ += vy;
    vx /= 1.1;
    vy /= 1.1;
    setScale(scale() / 1.05);
    if (count_ >= LIFE) vanish();
}

}  // namespace rabbit
