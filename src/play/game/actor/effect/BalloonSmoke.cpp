#include "game/actor/effect/BalloonSmoke.h"

#include "game/actor/ActorManager.h"

namespace rabbit {

namespace {
// Opacity below this counts as gone: twenty steps of 0.05 leave a rounding rest above 0.
constexpr double GONE = 1e-9;
}  // namespace

BalloonSmoke::BalloonSmoke() { setScale(2); }

void BalloonSmoke::initialize() {
    registerEffect(ActorManager::LAYER_MAIN);
    addImage(PICTURE);
}

void BalloonSmoke::main() {
    ++count_;
    x_ += vx;
    y_ += vy;
    vx /= 1.1;
    vy /= 1.1;
    setScale(scale() + 0.02);
    graphic().setAlpha(graphic().alpha() - 0.05);
    if (graphic().alpha() <= GONE) vanish();
}

}  // namespace rabbit
