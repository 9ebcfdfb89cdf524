/*
 * Runs the step on a gauge and a countdown: standing on it starts the loss, an empty gauge turns
 * it into a ghost, and the end of the countdown makes it whole. After onInit only onUpdate moves
 * the two numbers; the view methods read them, together with the ghost flag, to choose pictures.
 * onInit has to set a state first, because onUpdate does nothing without one.
 */
#include "game/level/behavior/BreakableBehavior.h"

#include <algorithm>
#include <cmath>

#include "game/actor/IActorGraphic.h"
#include "game/actor/IStepReflex.h"
#include "game/actor/IStepView.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"

namespace rabbit {

namespace {

// The gauge loses 0.008 at a time; rounding must not cost the step a 126th fixed step.
constexpr double GAUGE_EPSILON = 1e-9;

}  // namespace

void BreakableBehavior::onInit() {
    crashGauge = 1;
    rebuildInterval = -1;
    step->height = conf_BaseHeight;
    step->ghost = false;
    step->changeState(STATE_NORMAL, true);
}

void BreakableBehavior::onUpdate() {
    const auto& state = step->currentState();
    if (state == STATE_PRESSED) {
        // Ice only pauses the loss: the step stays pressed and goes on from the same gauge after
        // the thaw.
        if (!isFreezed()) crashGauge -= CRASH_RATE;
        if (crashGauge <= GAUGE_EPSILON) {
            LevelMedia::get().playSound(defaultBreakDownSound());
            crashGauge = 0;
            // The step stops being solid at once. The countdown starts with the next update, at
            // 199, and the 200th brings the step back.
            step->ghost = true;
            rebuildInterval = REBUILD_STEPS;
            // Deferred: it takes effect at the end of this update, so the view crashes now.
            step->changeState(STATE_BROKEN);
        }
    } else if (state == STATE_BROKEN) {
        // A broken step comes back also while the ice lasts.
        if (--rebuildInterval <= 0) {
            crashGauge = 1;
            step->ghost = false;
            rebuildInterval = -1;
            step->changeState(STATE_NORMAL, true);
        }
    }
}

// Repeated calls do not restart the cracking, since a request for the current state is ignored.
void BreakableBehavior::onPlayerStand(IPlayer& rabbit) {
    StepBehaviorBase::onPlayerStand(rabbit);
    step->changeState(STATE_PRESSED, true);
}

// Landing on the frozen step made no cracking sound, so it is played when the ice goes under the
// rabbit.
void BreakableBehavior::onDefreezedDuringPlayerLanding(IPlayer& rabbit) {
    StepBehaviorBase::onDefreezedDuringPlayerLanding(rabbit);
    playCrackingSound();
}

void BreakableBehavior::playLandingSound() {
    StepBehaviorBase::playLandingSound();
    if (!isFreezed()) playCrackingSound();
}

void BreakableBehavior::playCrackingSound() { LevelMedia::get().playSound(defaultBreaking()); }

void BreakableBehavior::onViewInit(IStepView& view) {
    StepBehaviorBase::onViewInit(view);
    surface_ = surfaceClip();
    overlay_ = overlayImage();
    disappeared_ = disappearedImage();
    const double k = sizeRatio();
    for (const auto& p : {surface_, overlay_, disappeared_}) {
        p->setScaleX(k);
        p->setScaleY(k);
        p->setY(-step->height);
    }
    overlay_->setBlendMode(IPicture::BLEND_ADD);
    overlay_->setVisible(false);
    disappeared_->setVisible(false);
    view.graphic().addChild(surface_);
    view.graphic().addChild(overlay_);
    view.graphic().addChild(disappeared_);
}

void BreakableBehavior::onViewUpdate(IStepView&) {
    if (!surface_) return;
    if (!step->ghost) {
        surface_->setVisible(true);
        disappeared_->setVisible(false);
        const double crack = std::min((1 - crashGauge) * CRACK_FRAMES_PER_GAUGE, double(LAST_CRACK_FRAME));
        // After 16 steps the gauge is 0.872, giving 1.024 and frame 1; from 0.624 down frame 3
        // stays.
        surface_->gotoFrame(static_cast<int>(std::floor(crack + GAUGE_EPSILON)));
        if (crashGauge < OVERLAY_GAUGE) {
            overlay_->setVisible(true);
            // At gauge 0.088 the alpha is 0.12, at 0.008 it is 0.92.
            overlay_->setAlpha(1 - crashGauge / OVERLAY_FADE);
        } else {
            overlay_->setVisible(false);
        }
        return;
    }
    // Back to the uncracked frame, so the step blinks as the whole one about to return.
    surface_->gotoFrame(0);
    overlay_->setVisible(false);
    // The last stretch before it returns: the step blinks with the empty water.
    const bool showStep = rebuildInterval < BLINK_STEPS && rebuildInterval % 2 == 0;
    // One of the two pictures shows at a time: water down to 49, the step at 48, water at 47.
    surface_->setVisible(showStep);
    disappeared_->setVisible(!showStep);
}

void BreakableBehavior::onReflexUpdate(IStepReflex& reflection, IStepView& view) {
    StepBehaviorBase::onReflexUpdate(reflection, view);
    if (surface_) reflection.graphic().setVisible(surface_->visible());
}

void BreakableBehavior::onStepChangeState(const std::string& state, IStepView& view, IStepReflex&, bool) {
    if (state == STATE_BROKEN) view.crash();
}

}  // namespace rabbit
