/*
 * Moves by its public speeds, which the creator sets, and damps only the ground speeds; the
 * vertical one gains a fixed amount a step.
 */
#include "game/actor/effect/PurpleSmoke.h"

#include "game/actor/ActorManager.h"
#include "utils/MathEx.h"

namespace rabbit {

void PurpleSmoke::initialize() {
    registerEffect(ActorManager::LAYER_MAIN);
    addImage(PICTURE);
    graphic().setScaleX(1.5 + MathEx::random());
    graphic().setScaleY(1.5 + MathEx::random());
}

void PurpleSmoke::main() {
    ++count_;
    x_ += vx;
    y_ += vy;
    z_ += vz;
    vx /= 1.03;
    vy /= 1.03;
    // A rising puff slows and sinks back.
    vz += 0.03;
    graphic().setScaleX(graphic().scaleX() / 1.05);
    graphic().setScaleY(graphic().scaleY() / 1.05);
    // The 110 divisions left until LIFE bring the opacity to about 0.005, so the removal is hardly
    // seen.
    if (count_ > FADE_FROM) graphic().setAlpha(graphic().alpha() / 1.05);
    if (count_ >= LIFE) vanish();
}

}  // namespace rabbit
