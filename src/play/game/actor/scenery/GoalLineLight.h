// GoalLineLight: the band of halo sparkles that keeps rising from the goal line across the whole
// view, their colours cycling through the hues; when the rabbit crosses the line they burst away
// from it and fall. The sparkles draw through one batch per frame of the halo picture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/actor/Actor.h"
#include "platform/runtime/CancelToken.h"

namespace platform {
class ColorMatrix;
}

namespace rabbit {

class HaloLight;
class HaloParticleBatch;
class IPicture;

class GoalLineLight : public Actor {
public:
    static constexpr const char* STATE_NEUTRAL = "neutral";
    static constexpr const char* STATE_GOAL = "goal";
    static constexpr const char* HALO_CLIP = "EFFECT_HALO_LIGHT";
    static constexpr double MARGIN = 30;
    static constexpr int FIRST_LIGHTS_NUM = 140;
    // The halos rise from this far above the goal line.
    static constexpr double Y_OFFSET = -40;
    static constexpr double GOAL_VX_RATE = 0.07;
    static constexpr double GOAL_VY_RATE = 0.2;
    static constexpr double HUE_DELTA = 0.02;
    // Stand-in size of a halo when the picture has no texture to measure.
    static constexpr double PLAIN_HALO_SIZE = 32;

    explicit GoalLineLight(double goalY);
    ~GoalLineLight() override;

    void initialize() override;
    void main() override;
    void draw() override;
    void scroll(double dx, double dy) override;
    void dispose() override;
    // The burst from the rabbit's crossing point.
    void onOverGoal(double rabbitX, double rabbitY);

    const std::string& state() const { return state_; }
    double goalY() const { return goalY_; }
    double left() const { return left_; }
    double range() const { return range_; }
    double currentHue() const { return currentHue_; }
    const platform::ColorMatrix& hueFilter() const { return *hueFilter_; }
    const std::vector<std::shared_ptr<HaloLight>>& haloLights() const { return haloLights_; }
    const std::vector<std::shared_ptr<HaloParticleBatch>>& haloParticleBatches() const { return batches_; }

private:
    std::vector<std::shared_ptr<HaloLight>> haloLights_;
    double left_;
    double range_;
    std::shared_ptr<IPicture> haloClip_;
    std::vector<std::shared_ptr<HaloParticleBatch>> batches_;
    double goalY_;
    std::shared_ptr<platform::ColorMatrix> hueFilter_;
    double currentHue_ = 0;
    double hueDelta_ = HUE_DELTA;
    std::string state_ = STATE_NEUTRAL;
    double goalX_ = 0, goalCoordY_ = 0;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
