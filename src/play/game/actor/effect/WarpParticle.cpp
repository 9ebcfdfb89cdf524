#include "game/actor/effect/WarpParticle.h"

#include "display/CustomBlendMode.h"
#include "game/actor/ActorManager.h"

namespace rabbit {

namespace {
// 0.4 less 0.015 a step leaves a rounding rest; below this it is gone (27 steps).
constexpr double GONE = 1e-9;
}  // namespace

void WarpParticle::initialize() {
    registerEffect(ActorManager::LAYER_SCREEN);
    addImage(PICTURE);
    graphic().setBlendMode(CustomBlendMode::CUSTOM_ADD);
    setScale(0.3);
    graphic().setAlpha(0.4);
}

void WarpParticle::main() {
    x_ += vx;
    y_ += vy;
    vy += ay;
    setScale(scale() + 0.01);
    graphic().setAlpha(graphic().alpha() - 0.015);
    if (graphic().alpha() <= GONE) vanish();
}

}  // namespace rabbit
