// FloatingParticle: a field of particles over the whole view that drift, sway, spin and fade in
// and out, each born again at a random point when its life is over, and that move with the world
// when it scrolls. All of them draw as one batch of quads.
#pragma once

#include <memory>
#include <vector>

#include "game/actor/Actor.h"
#include "game/level/Rect.h"

namespace platform {
class QuadBatch;
}

namespace rabbit {

class IPicture;

class FloatingParticle : public Actor {
public:
    // Margin kept outside the view so that a particle leaves it before it wraps.
    static constexpr double BASE_MARGIN_X = 30;
    static constexpr double BASE_MARGIN_Y = 30;
    // Each particle's speeds differ from the field's by up to this fraction either way.
    static constexpr double FLUCTUATION_RANGE = 0.1;
    // Seconds of fading in after a birth and out before the end of a life.
    static constexpr double FADE_RANGE = 0.5;
    // The field advances this much a fixed step, whatever the frame rate.
    static constexpr double STEP_SECONDS = 1.0 / 60;

    struct Particle {
        double x = 0, y = 0;
        double rotation = 0;
        double alpha = 0;
        double fluctuation = 1;
        double lifeTime = 0;
    };

    // Speeds per second, the spin in radians per second, the sway's direction in radians, its
    // amplitude in units per second and its cycle in seconds. The field owns the template.
    FloatingParticle(std::shared_ptr<IPicture> image, int count, double movingVx, double movingVy, double rotationVa,
                     double swingDirection, double swingAmplitude, double swingCycle);
    ~FloatingParticle() override;

    void initialize() override;
    void main() override;
    void scroll(double dx, double dy) override;
    void dispose() override;

    const std::vector<Particle>& particles() const { return particles_; }
    std::vector<Particle>& particles() { return particles_; }
    const Rect& bounds() const { return bounds_; }
    double particleLifeSpan() const { return particleLifeSpan_; }
    double scrollX() const { return scrollX_; }
    double scrollY() const { return scrollY_; }
    double swingAmpX() const { return swingAmpX_; }
    double swingAmpY() const { return swingAmpY_; }
    const IPicture& image() const { return *image_; }
    // The batch that draws the field (null without a drawable template).
    platform::QuadBatch* quadBatch() const { return quadBatch_.get(); }

private:
    void birth(Particle& p);
    void writeQuad(std::size_t index);

    std::shared_ptr<IPicture> image_;
    int count_;
    double movingVx_, movingVy_;
    double rotationVa_;
    double swingDirection_, swingAmplitude_, swingCycle_;
    double swingAmpX_ = 0, swingAmpY_ = 0, swingVa_ = 0;
    double particleLifeSpan_ = 0;
    Rect bounds_;
    std::vector<Particle> particles_;
    std::shared_ptr<platform::QuadBatch> quadBatch_;
    double scrollX_ = 0, scrollY_ = 0;
};

}  // namespace rabbit
