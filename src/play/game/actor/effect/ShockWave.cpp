/*
 * Multiplies the scale by a factor that itself dies down, so the ring starts fast and settles:
 * from 1 it goes to 1.4, then to about 1.83.
 */
#include "game/actor/effect/ShockWave.h"

#include "game/actor/ActorManager.h"

namespace rabbit {

void ShockWave::initialize() {
    registerEffect(ActorManager::LAYER_MAIN);
    addImage(PICTURE);
    setScale(scale);
    graphic().setAlpha(1);
}

void ShockWave::main() {
    ++count_;
    // The field named scale hides the base's scale() here, so the current value is read from the
    // graphic.
    setScale(graphic().scaleX() * (1 + spread));
    graphic().setAlpha(graphic().alpha() / 1.5);
    spread /= 1.3;
    if (count_ >= LIFE) vanish();
}

}  // namespace rabbit
