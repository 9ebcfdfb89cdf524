/*
 * Deforms the view after the stroking finger: its movement feeds two speeds that decay each frame,
 * one shearing the rabbit sideways and one squashing or stretching it. With the finger at rest the
 * shape eases back, and a release plays the closing motion.
 */
#include "scene/title/rabbit/PettingState.h"

#include <cmath>
#include <memory>

#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AreaSelectGenericMotion.h"
#include "scene/title/rabbit/TitleInputHolder.h"

namespace rabbit {

namespace {
// Softens large moves but keeps their direction: 16 gives 4 and -16 gives -4. A plain root of a
// negative number would be NaN.
double signedSqrt(double v) { return v < 0 ? -std::sqrt(-v) : std::sqrt(v); }
}  // namespace

PettingState::PettingState() : AreaSelectBaseState(AnimationStateLockKind::SOFT, AnimationStatePlaceKind::AREA_SELECT) {
    // A stroke moves the finger much as a swipe does, hence the lock.
    swipeLock_ = true;
}

void PettingState::initialize() {
    changeViewLabel(AnimationLabel::PETTING);
    // Puts back the default matrix at clean-up, so the last lean does not carry over into the next
    // motion.
    disposer_.add([this] { viewMatrix(platform::Matrix()); });
}

void PettingState::view_sequenceEndHandler() { playIntoLoop(AnimationLabel::PETTING_LOOP); }

void PettingState::areaSelectUpdate_(TitleInputHolder& inputHolder) {
    vx_ = (vx_ + signedSqrt(inputHolder.diffX())) * FRICTION;
    vy_ = (vy_ + signedSqrt(inputHolder.diffY())) * FRICTION;
    // A steady 16 downward per frame brings the speed toward 36, so t nears 0.856: the rabbit gets
    // lower and, by the inverse, about 1.17 times as wide.
    double t = 1 - DEFORM_RATE * vy_;
    platform::Matrix m(1, 0, -DEFORM_RATE * vx_, 1, 0, 0);
    m.scale(1 / t, t);
    viewMatrix(m);
}

void PettingState::upHandler_() {
    changeState(std::make_shared<AreaSelectGenericMotion>(AnimationLabel::PETTING_END));
}

}  // namespace rabbit
