/*
 * Flies a drop on a simple arc: constant ground speed, and a vertical speed that gravity turns
 * from rising to falling. On landing it puts a JumpSmoke in its place and vanishes.
 */
#include "game/actor/effect/SplashParticle.h"

#include "display/CustomBlendMode.h"
#include "game/actor/ActorManager.h"
#include "game/actor/effect/JumpSmoke.h"
#include "utils/MathEx.h"

namespace rabbit {

void SplashParticle::initialize() {
    registerEffect(ActorManager::LAYER_MAIN);
    addImage(PICTURE);
    actorGraphic()->setPivot(1.5, 1.5);
    graphic().setBlendMode(CustomBlendMode::CUSTOM_ADD);
}

void SplashParticle::main() {
    ++count_;
    x_ += MathEx::vx(dir, speed);
    y_ += MathEx::vy(dir, speed);
    z_ += vz;
    vz += GRAVITY;
    setScale(MathEx::rand(0, 5));
    // Below the water is positive. The drop starts at exactly 0, so the test is strict; thrown up
    // at 4, it lands after some 41 steps.
    if (z_ > 0) {
        auto smoke = std::make_unique<JumpSmoke>();
        smoke->setX(x_);
        smoke->setY(y_);
        smoke->setZ(0);
        // The clip's initialize sets the opacity but not the scale, so this value stays.
        smoke->setScale(LANDING_SMOKE_SCALE);
        addObject(std::move(smoke));
        vanish();
    }
}

}  // namespace rabbit
