// FreezeParticle: a glint of the ice on the water while the skate item holds: it twinkles at its
// own depth over the whole view, wrapping round its edges, and fades away only as the ice thaws.
#pragma once

#include <cstdint>

#include "game/actor/effect/EffectActor.h"

namespace rabbit {

class FreezeParticle : public EffectActor {
public:
    static constexpr const char* PICTURE = "EFFECT_STARLIGHT";
    static constexpr std::uint32_t TINT = 0x708090;
    // While the ice holds the glint never gets smaller or fainter than this.
    static constexpr double MIN_SIZE = 0.03;
    static constexpr double MIN_ALPHA = 0.2;
    // Smaller than this it is gone.
    static constexpr double GONE_SIZE = 0.02;

    void initialize() override;
    void main() override;
    // Moves at its own depth.
    void scroll(double dx, double dy) override;

    double size() const { return size_; }
    int delay() const { return delay_; }
    double vz() const { return vz_; }
    double depth() const { return depth_; }

private:
    bool thawing() const;

    double cycle_ = 0, size_ = 0, depth_ = 0;
    int delay_ = 0;
    double vz_ = 0;
};

}  // namespace rabbit
