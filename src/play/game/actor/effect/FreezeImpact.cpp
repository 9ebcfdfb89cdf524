/*
 * Spreads by adding to the scale, since a ring that starts at 0 could not grow by a factor.
 */
#include "game/actor/effect/FreezeImpact.h"

#include "display/CustomBlendMode.h"
#include "game/actor/ActorManager.h"

namespace rabbit {

void FreezeImpact::initialize() {
    registerEffect(ActorManager::LAYER_WATER);
    addImage(PICTURE);
    graphic().setBlendMode(CustomBlendMode::CUSTOM_ADD);
    setScale(0);
    graphic().setAlpha(1);
}

void FreezeImpact::main() {
    ++count_;
    graphic().setScaleX(graphic().scaleX() + 1);
    // X and Y grow at different rates, so setScale, which sets both alike, does not fit here.
    graphic().setScaleY(graphic().scaleY() + 0.8 / COMP);
    // 200 steps of 0.005 bring the opacity from 1 to 0 just as LIFE ends.
    graphic().setAlpha(graphic().alpha() - 0.005);
    if (count_ >= LIFE) vanish();
}

}  // namespace rabbit
