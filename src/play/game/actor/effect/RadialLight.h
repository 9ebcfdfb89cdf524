// RadialLight: forty rays of light that shoot out around a point one after another, thin and
// fade; the actor vanishes when the last ray has ended (tween clock, seconds).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/actor/effect/TweenEffect.h"

namespace rabbit {

class TriangleLight;

class RadialLight : public TweenEffect {
public:
    static constexpr std::uint32_t DEFAULT_COLOR = 0x80FF80;
    static constexpr double DEFAULT_SCALE = 2;
    static constexpr int RAYS = 40;
    static constexpr double RAY_DELAY = 0.005;
    static constexpr double RAY_SECONDS = 0.9;

    explicit RadialLight(std::uint32_t color = DEFAULT_COLOR, double scale = DEFAULT_SCALE)
        : color_(color), scale_(scale) {}

    void initialize() override;

    const std::vector<std::shared_ptr<TriangleLight>>& rays() const { return rays_; }

private:
    std::uint32_t color_;
    double scale_;
    std::vector<std::shared_ptr<TriangleLight>> rays_;
    int ended_ = 0;
};

}  // namespace rabbit
