/*
 * Cycles a trap step through normal, pressed and closed, then back to normal. A landing starts the
 * cycle through onPlayerStand, and nothing leads from pressed back to normal except closing, so a
 * rabbit that jumps off again does not stop it. onUpdate advances the counters and works out scale
 * and shake afresh from the size ratio, so nothing adds up over time. onViewUpdate and
 * onReflexUpdate then copy these values to the pictures.
 */
#include "game/level/behavior/MuscipulaBehavior.h"

#include <cmath>

#include "game/IRabbitGameBody.h"
#include "game/actor/IActorGraphic.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/actor/IStepReflex.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "utils/MathEx.h"

namespace rabbit {

// With no state set yet this is false for every name, and onUpdate then does nothing.
bool MuscipulaBehavior::isState(const char* state) const {
    const auto& current = step->currentState();
    return current && *current == state;
}

double MuscipulaBehavior::viewTop() const {
    if (isState(STATE_CLOSED)) return step->z - CLOSED_VIEW_TOP;
    return StepBehaviorBase::viewTop();
}

Point MuscipulaBehavior::getGraphicCriterion() const {
    if (isState(STATE_CLOSED)) return {step->x, step->y};
    return StepBehaviorBase::getGraphicCriterion();
}

void MuscipulaBehavior::onInit() {
    closingGauge_ = 1;
    openInterval_ = -1;
    afterOpenCount_ = 0;
    const double k = sizeRatio();
    setScale(k, k);
    reflexScaleY_ = k;
    shakeOffset_ = {0, 0};
    step->height = conf_BaseHeight;
    step->ghost = false;
    step->changeState(STATE_NORMAL, true);
}

void MuscipulaBehavior::setScale(double sx, double sy) {
    currentScaleX_ = sx;
    currentScaleY_ = sy;
}

void MuscipulaBehavior::onUpdate() {
    if (!step) return;
    const double k = sizeRatio();
    if (isState(STATE_NORMAL)) {
        updateOpen(k);
    } else if (isState(STATE_PRESSED)) {
        if (!isFreezed()) updatePressed(k);
    } else if (isState(STATE_CLOSED)) {
        // A shut trap keeps its time under the ice, so it still opens on time.
        updateClosed(k);
    }
}

// After a reopening the count drops from 5 to 4 before its first use, so the trap starts at 0.8 of
// its size and grows through 0.85, 0.9 and 0.95 to full.
void MuscipulaBehavior::updateOpen(double k) {
    if (afterOpenCount_ > 0) --afterOpenCount_;
    const double s = k * (1 - AFTER_OPEN_SHRINK * afterOpenCount_);
    setScale(s, s);
    reflexScaleY_ = k;
}

void MuscipulaBehavior::updatePressed(double k) {
    closingGauge_ -= GAUGE_FALL;
    const double g = closingGauge_;

    // Each tremble rises from nothing to a peak and dies away: at gauge 0.7 the reach is (0.2 *
    // 20)^2 = 16, at 0.6 it is 4, and at 0.9 and 0.5 it is 0. The second does the same around 0.3.
    double amplitude = 0;
    if (g > 0.5 && g <= 0.9) {
        amplitude = std::pow((TREMBLE_HALF_WIDTH - std::fabs(g - TREMBLE_CENTRE_EARLY)) * TREMBLE_FACTOR, 2);
    } else if (g > OVERLAY_BORDER && g <= 0.5) {
        amplitude = std::pow((TREMBLE_HALF_WIDTH - std::fabs(g - TREMBLE_CENTRE_LATE)) * TREMBLE_FACTOR, 2);
    }
    if (amplitude > 0) {
        shakeOffset_.x = MathEx::rand(-amplitude, amplitude);
        shakeOffset_.y = MathEx::rand(-amplitude, amplitude);
    } else {
        // This also centres the trap before it shuts; updateClosed leaves the offset alone.
        shakeOffset_ = {0, 0};
    }

    // Below the border the difference is negative, so the scale grows: 1.1 k at gauge 0.05, 1.2 k
    // at 0.
    const double s = g < OVERLAY_BORDER ? k * (1 - (g - OVERLAY_BORDER) * SWELL_RATE) : k;
    setScale(s, s);
    reflexScaleY_ = k;

    if (g <= 0) {
        LevelMedia::get().playSound(SE_SNAP);
        closingGauge_ = 0;
        step->ghost = true;
        openInterval_ = OPEN_INTERVAL;
        // Applies at the end of this update; the rabbit still on the trap finds no ground in
        // this same fixed step and slips out, into the trap's jaws.
        step->changeState(STATE_CLOSED);
    }
}

// The first update after the snap counts 200 down to 199, so n = 4: width 0.96 k, height 1.4 k,
// easing to plain k at 195. From 9 down to 0 it narrows and stretches again, ending at 0.9 k by
// 1.2 k.
void MuscipulaBehavior::updateClosed(double k) {
    --openInterval_;
    if (openInterval_ > SNAP_UNTIL) {
        const double n = openInterval_ - SNAP_UNTIL;
        setScale(k * (1 - n * SNAP_SHRINK_X), k * (1 + n * SNAP_STRETCH_Y));
    } else if (openInterval_ < REOPEN_FROM) {
        const double n = REOPEN_FROM - openInterval_;
        setScale(k * (1 - n * REOPEN_SHRINK_X), k * (1 + n * REOPEN_STRETCH_Y));
    } else {
        setScale(k, k);
    }
    reflexScaleY_ = k / 2;
    if (openInterval_ <= 0) {
        // The gauge must be refilled here: updatePressed counts on from what is left, so a
        // remaining 0 would snap the trap right after the next landing.
        closingGauge_ = 1;
        step->ghost = false;
        openInterval_ = -1;
        afterOpenCount_ = AFTER_OPEN_STEPS;
        step->changeState(STATE_NORMAL, true);
    }
}

void MuscipulaBehavior::onPlayerStand(IPlayer& rabbit) {
    StepBehaviorBase::onPlayerStand(rabbit);
    // Landing again on a closing trap does not restart its gauge.
    if (!isState(STATE_PRESSED)) step->changeState(STATE_PRESSED, true);
}

void MuscipulaBehavior::onLandedPlayerUpdate(IPlayer& rabbit) {
    StepBehaviorBase::onLandedPlayerUpdate(rabbit);
    if (isFreezed()) return;
    // Stopping within one unit keeps the one-unit pull from stepping back and forth across the
    // centre.
    if (MathEx::distance(rabbit.x(), rabbit.y(), step->x, step->y) <= PULL_NEAR) return;
    const double a = MathEx::angle(rabbit.x(), rabbit.y(), step->x, step->y, PULL_DIRECTIONS);
    rabbit.setX(rabbit.x() + MathEx::vx(a, PULL_STEP));
    rabbit.setY(rabbit.y() + MathEx::vy(a, PULL_STEP));
}

void MuscipulaBehavior::onPlayerSlippingOut(IPlayer& rabbit) {
    rabbit.setVx(0);
    rabbit.setVy(0);
    rabbit.changePlayerState(PlayerState::Eaten);
}

std::shared_ptr<IPicture> MuscipulaBehavior::surfaceClip() const { return getClip(PICTURE, subTypeNumber); }

std::shared_ptr<IPicture> MuscipulaBehavior::overlayImage() const { return getImage(PICTURE, subTypeNumber, 0); }

void MuscipulaBehavior::onViewInit(IStepView& view) {
    StepBehaviorBase::onViewInit(view);
    surface_ = surfaceClip();
    overlay_ = overlayImage();
    for (const auto& p : {surface_, overlay_}) {
        p->setScaleX(currentScaleX_);
        p->setScaleY(currentScaleY_);
        p->setY(-step->height);
    }
    overlay_->setBlendMode(IPicture::BLEND_ADD);
    overlay_->setVisible(false);
    view.graphic().addChild(surface_);
    view.graphic().addChild(overlay_);
}

void MuscipulaBehavior::onViewUpdate(IStepView& view) {
    StepBehaviorBase::onViewUpdate(view);
    if (!surface_ || !overlay_) return;
    for (const auto& p : {surface_, overlay_}) {
        p->setX(shakeOffset_.x);
        p->setY(shakeOffset_.y - step->height);
        p->setScaleX(currentScaleX_);
        p->setScaleY(currentScaleY_);
    }
    // While the trap is shut the gauge stays at 0, which would show the glow at full strength;
    // returning here keeps it hidden.
    if (step->ghost) {
        surface_->gotoFrame(1);
        overlay_->setVisible(false);
        return;
    }
    surface_->gotoFrame(0);
    const bool glowing = closingGauge_ < OVERLAY_BORDER;
    overlay_->setVisible(glowing);
    if (glowing) overlay_->setAlpha(1 - closingGauge_ / OVERLAY_BORDER);
}

void MuscipulaBehavior::onReflexUpdate(IStepReflex& reflection, IStepView& view) {
    StepBehaviorBase::onReflexUpdate(reflection, view);
    reflection.graphic().setScaleY(reflexScaleY_);
}

void MuscipulaBehavior::onStepChangeState(const std::string& state, IStepView& view, IStepReflex&, bool) {
    if (state != STATE_CLOSED) return;
    // The ring is built by the behavior's own body or else the view's scene; with neither, the
    // trap shuts without one.
    IRabbitGameBody* body = gameBody() ? gameBody() : view.scene();
    if (!body) return;
    const double k = sizeRatio();
    auto ring = body->actorFactory().newShockWave(RING_SCALE * k);
    ring->setX(view.x());
    ring->setY(view.y());
    ring->setZ(view.z() - RING_RISE * k);
    view.addObject(std::move(ring));
}

}  // namespace rabbit
