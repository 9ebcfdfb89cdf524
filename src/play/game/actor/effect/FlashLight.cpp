/*
 * Keeps the scale in its own field, divides it by 1.1 a step and copies it to the graphic.
 */
#include "game/actor/effect/FlashLight.h"

#include "game/actor/ActorManager.h"

namespace rabbit {

void FlashLight::initialize() {
    registerEffect(ActorManager::LAYER_MAIN);
    addImage(PICTURE);
    setScale(scale_);
}

void FlashLight::main() {
    ++count_;
    scale_ /= 1.1;
    setScale(scale_);
    // 50 steps of 0.02 use up a full opacity of 1, so this number and LIFE belong together.
    graphic().setAlpha(graphic().alpha() - 0.02);
    if (count_ >= LIFE) vanish();
}

}  // namespace rabbit
