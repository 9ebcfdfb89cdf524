/*
 * Draws random values for each glint in initialize, keeps it hidden until its delay has passed,
 * then moves and twinkles it step by step. The player's state decides how it shrinks: slowly down
 * to a floor while the ice holds, fast and without a floor during the thaw.
 */
#include "game/actor/effect/FreezeParticle.h"

#include <algorithm>
#include <cmath>

#include "core/AppInfo.h"
#include "display/CustomBlendMode.h"
#include "game/IRabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IPicture.h"
#include "game/actor/player/IPlayer.h"
#include "utils/MathEx.h"

namespace rabbit {

void FreezeParticle::initialize() {
    registerEffect(ActorManager::LAYER_SCREEN);
    cycle_ = MathEx::rand(0, 2 * MathEx::PI);
    size_ = 1 + MathEx::random();
    depth_ = 0.5 + MathEx::rand(0, 1.5);
    delay_ = static_cast<int>(50 + MathEx::rand(0, 180));
    // Later glints rise more slowly: a delay of 50 gives -4.75, one of 200 gives -1.
    vz_ = -6 + delay_ / 40.0;
    addImage(PICTURE)->setColor(TINT);
    graphic().setVisible(false);
    graphic().setBlendMode(CustomBlendMode::CUSTOM_ADD);
}

bool FreezeParticle::thawing() const {
    IRabbitGameBody* body = scene();
    IPlayer* rabbit = body ? body->player() : nullptr;
    // Without a scene or a player the ice counts as holding, so the glint stays.
    return rabbit && rabbit->isDefreezing();
}

void FreezeParticle::main() {
    ++count_;
    if (count_ < delay_) return;
    graphic().setVisible(true);
    const AppInfo::View view = AppInfo::view();
    // x runs from -width/2 to width/2, so it is shifted by half a width around the wrap; y runs
    // from 0 to height and needs no shift.
    x_ = MathEx::repeat(x_ + view.width / 2, view.width) - view.width / 2;
    y_ = MathEx::repeat(y_ + vz_, view.height);
    // The negative half of the sine is cut to 0, so the glint is unseen for about half of each
    // cycle.
    setScale(std::max(0.0, std::sin(count_ / 3.0 + cycle_) * size_));
    if (!thawing()) {
        // The floor lies above GONE_SIZE, so the check at the end cannot remove a glint before the
        // thaw; from the floor, thawing takes 9 steps.
        size_ = std::max(MIN_SIZE, size_ / 1.001);
        graphic().setAlpha(std::max(MIN_ALPHA, graphic().alpha() / 1.001));
    } else {
        size_ /= 1.05;
        graphic().setAlpha(graphic().alpha() / 1.01);
    }
    vz_ += 0.03;
    if (size_ < GONE_SIZE) vanish();
}

void FreezeParticle::scroll(double dx, double dy) { Actor::scroll(depth_ * dx, depth_ * dy); }

}  // namespace rabbit
