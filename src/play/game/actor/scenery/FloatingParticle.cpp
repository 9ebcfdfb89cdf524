/*
 * Simulates a field of particles in fixed time steps and writes each one as a quad into a single
 * batch. initialize() works out the sway, the wrapping box and the life span, then scatters the
 * particles; main() moves, wraps, fades and rewrites them. scroll() only adds up the world's
 * shift, which the next main() takes off each position and then clears.
 */
#include "game/actor/scenery/FloatingParticle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/AppInfo.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IPicture.h"
#include "platform/display/Quad.h"
#include "platform/display/QuadBatch.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

// A field that does not move on one axis lives as long as the other axis allows.
double crossingTime(double length, double speed) {
    return speed != 0 ? length / std::abs(speed) : std::numeric_limits<double>::infinity();
}

}  // namespace

FloatingParticle::FloatingParticle(std::shared_ptr<IPicture> image, int count, double movingVx, double movingVy,
                                   double rotationVa, double swingDirection, double swingAmplitude, double swingCycle)
    : image_(std::move(image)), count_(std::max(0, count)), movingVx_(movingVx), movingVy_(movingVy),
      rotationVa_(rotationVa), swingDirection_(swingDirection), swingAmplitude_(swingAmplitude),
      swingCycle_(swingCycle) {}

FloatingParticle::~FloatingParticle() { dispose(); }

void FloatingParticle::initialize() {
    registerActor(ActorManager::PRIO_GROUND);
    registerGraphic(ActorManager::LAYER_SCREEN);
    scrollX_ = scrollY_ = 0;
    swingAmpX_ = swingAmplitude_ * std::cos(swingDirection_);
    swingAmpY_ = swingAmplitude_ * std::sin(swingDirection_);
    // A cycle of 0 means no sway: the angle stays 0, and so does its sine.
    swingVa_ = swingCycle_ != 0 ? 2 * MathEx::PI / swingCycle_ : 0;

    const AppInfo::View view = AppInfo::view();
    // The box must reach past the view by more than the sway. An amplitude of 100 in direction 0
    // gives mx = 100 * 1.1 + 30 = 140 and my = 30, so the box is 280 wider and 60 higher than the
    // view.
    const double mx = std::abs(swingAmpX_) * 1.1 + BASE_MARGIN_X;
    const double my = std::abs(swingAmpY_) * 1.1 + BASE_MARGIN_Y;
    bounds_ = Rect{-(view.width / 2 + mx), view.top() - my, view.width + 2 * mx, view.height + 2 * my};
    // The shorter crossing time wins. If both speeds are 0 the life span is infinite, and a
    // particle is neither faded out nor born again.
    particleLifeSpan_ = std::min(crossingTime(view.width, movingVx_), crossingTime(view.height, movingVy_));

    if (dynamic_cast<platform::Quad*>(image_.get())) {
        quadBatch_ = std::make_shared<platform::QuadBatch>();
        actorGraphic()->platform::Sprite::addChild(quadBatch_);
    }
    particles_.resize(static_cast<std::size_t>(count_));
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        birth(p);
        // Particles at different ages, so that they do not all fade together.
        p.lifeTime = MathEx::random() * (std::isfinite(particleLifeSpan_) ? particleLifeSpan_ : 0);
        // Gives the particle the turn it would have gained by its starting age. The alpha of 0.5
        // lasts only until the first main() works out the real one.
        p.rotation = rotationVa_ * p.fluctuation * p.lifeTime;
        p.alpha = 0.5;
        writeQuad(i);
    }
}

// Leaves the rotation and alpha alone. In main() the age of 0 set here makes alpha 0 in the same
// step, so the jump to a new place is not seen.
void FloatingParticle::birth(Particle& p) {
    p.x = bounds_.x + MathEx::random() * bounds_.width;
    p.y = bounds_.y + MathEx::random() * bounds_.height;
    p.fluctuation = 1 + MathEx::rand(-FLUCTUATION_RANGE, FLUCTUATION_RANGE);
    p.lifeTime = 0;
}

void FloatingParticle::main() {
    const double dt = STEP_SECONDS;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.lifeTime += dt;
        if (p.lifeTime >= particleLifeSpan_) birth(p);
        const double f = p.fluctuation;
        // The sway changes the speed, not the place. With amplitude 100, a cycle of 4 s and f = 1,
        // half a cycle carries a particle about 127 units to one side.
        const double s = std::sin(p.lifeTime * swingVa_ * f) / f;
        p.x += movingVx_ * f * dt + s * swingAmpX_ * dt;
        p.y += movingVy_ * f * dt + s * swingAmpY_ * dt;
        // Out of one edge, in at the other, after the world's scroll is taken off.
        p.x = MathEx::repeat(p.x - bounds_.x - scrollX_, bounds_.width) + bounds_.x;
        p.y = MathEx::repeat(p.y - bounds_.y - scrollY_, bounds_.height) + bounds_.y;
        // At an age of 0.25 s alpha is 0.25 / 0.5 = 0.5, and the same holds 0.25 s before the end.
        if (p.lifeTime <= FADE_RANGE)
            p.alpha = p.lifeTime / FADE_RANGE;
        else if (p.lifeTime >= particleLifeSpan_ - FADE_RANGE)
            p.alpha = (particleLifeSpan_ - p.lifeTime) / FADE_RANGE;
        else
            p.alpha = 1;
        p.rotation += rotationVa_ * f * dt;
        writeQuad(i);
    }
    // Cleared only after the loop, since each particle has to take the same shift.
    scrollX_ = scrollY_ = 0;
}

void FloatingParticle::writeQuad(std::size_t index) {
    // The batch exists only if the picture proved to be a Quad in initialize(), so past this check
    // the cast below cannot give null.
    if (!quadBatch_) return;
    auto* quad = dynamic_cast<platform::Quad*>(image_.get());
    const Particle& p = particles_[index];
    quad->setPosition(p.x, p.y);
    quad->setRotation(p.rotation);
    quad->setAlpha(std::clamp(p.alpha, 0.0, 1.0));
    quadBatch_->setQuad(static_cast<int>(index), *quad);
}

void FloatingParticle::scroll(double dx, double dy) {
    // The particles take the scroll at their next step; the field itself stays at (0, 0).
    scrollX_ += dx;
    scrollY_ += dy;
}

// The destructor calls this too, so the batch may already be gone from an earlier call.
void FloatingParticle::dispose() {
    particles_.clear();
    if (quadBatch_) {
        quadBatch_->removeFromParent(true);
        quadBatch_.reset();
    }
    image_.reset();
    Actor::dispose();
}

}  // namespace rabbit
