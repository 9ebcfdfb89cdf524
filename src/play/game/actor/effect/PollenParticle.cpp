/*
 * Holds its place as an offset from the followed actor and changes that offset each step, so the
 * speck moves with the actor and drifts beside it at once.
 */
#include "game/actor/effect/PollenParticle.h"

#include "display/CustomBlendMode.h"
#include "game/actor/ActorManager.h"
#include "utils/MathEx.h"

namespace rabbit {

// The rise is drawn once per speck, between 0.5 and 1.5 upward a step.
PollenParticle::PollenParticle(IActor& parent, double offsetX, double offsetY)
    : parent_(parent), offsetX_(offsetX), offsetY_(offsetY), vy_(-MathEx::random() - 0.5) {
    x_ = parent.x() + offsetX;
    y_ = parent.y() + offsetY;
}

void PollenParticle::initialize() {
    registerEffect(ActorManager::LAYER_SCREEN);
    addImage(PICTURE);
    actorGraphic()->setPivot(1.5, 1.5);
    graphic().setBlendMode(CustomBlendMode::CUSTOM_ADD);
}

void PollenParticle::main() {
    if (IActor* parent = parent_.get()) {
        x_ = parent->x() + offsetX_;
        y_ = parent->y() + offsetY_;
    }
    setScale(MathEx::rand(0, 12));
    graphic().setAlpha(graphic().alpha() - 0.01);
    // The sideways changes add up to a random walk. Both offsets are changed after the position
    // was set, so they show in the next step.
    offsetX_ += MathEx::rand(-3, 3);
    offsetY_ += vy_;
    if (graphic().alpha() < 0.01) vanish();
}

}  // namespace rabbit
