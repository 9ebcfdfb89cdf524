/*
 * Moves one sparkle step by step and writes it into a batch slot. initialize() and
 * setAsAfterGoal() each start a life, which main() plays out. counter serves twice: its size is
 * the age in steps, 60 to a second, and its remainder picks the batch, so both starts must keep
 * that remainder.
 */
#include "game/actor/scenery/HaloLight.h"

#include "game/actor/scenery/HaloParticleBatch.h"
#include "utils/MathEx.h"

namespace rabbit {

HaloLight::HaloLight(double width, double height, double left, double range, int counter, int quadId,
                     const std::vector<std::shared_ptr<HaloParticleBatch>>& batches)
    : platform::Quad(width, height), left(left), range(range), counter(counter), quadId(quadId), batches_(batches) {}

int HaloLight::batchCount() const { return std::max<int>(1, static_cast<int>(batches_.size())); }

void HaloLight::initialize() {
    setX(left + MathEx::random() * range);
    life = MathEx::rand(LIFE_MIN, LIFE_MAX);
    vx = MathEx::rand(-VH_MAX, VH_MAX);
    vy = -MathEx::rand(VV_MIN, VV_MAX);
    ay = -MathEx::rand(ACC_MIN, ACC_MAX);
    targetScale = MathEx::rand(TARGET_SCALE_MIN, TARGET_SCALE_MAX);
    setScale(0);
    // The phase stays, so the halo keeps writing to its own batches.
    counter = counter % batchCount();
    isGoalStatus = false;
    setRotation(MathEx::rand(-MathEx::PI, MathEx::PI));
}

void HaloLight::main() {
    vy += ay;
    setX(x() + vx);
    setY(y() + vy);
    setRotation(rotation() + DELTA_ROTATION);
    // With life 0.5 and target scale 0.6, d = 1.2 / 30 = 0.04: from counter 0, 15 steps up to 0.6
    // and 15 back to 0.
    const double d = targetScale * 2 / (life * 60);
    setScale(counter < life * 30 ? scaleX() + d : scaleX() - d);
    if (!batches_.empty()) batches_[static_cast<std::size_t>(counter % batchCount())]->setQuad(quadId, *this);
    ++counter;
}

void HaloLight::setAsAfterGoal() {
    const int f = batchCount();
    ay = GOAL_ACC;
    life = 2 * MathEx::rand(LIFE_GOAL_MIN, LIFE_GOAL_MAX);
    setScale(targetScale);
    // With 3 batches, life 4 and counter 7 this gives 3 * 40 + 1 = 121: just past the middle step
    // 120, so the halo shrinks from full size, and the remainder is still 1.
    counter = f * static_cast<int>(life * 30 / f) + counter % f;
    isGoalStatus = true;
}

}  // namespace rabbit
