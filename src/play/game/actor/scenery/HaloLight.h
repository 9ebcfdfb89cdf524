// HaloLight: one sparkle of the goal line: it rises from the line, grows to its target scale at
// mid-life and shrinks back, turning as it goes. It is never on the display tree: each step it
// writes its transformed quad into its slot of one of the goal line's batches.
#pragma once

#include <memory>
#include <vector>

#include "platform/display/Quad.h"

namespace rabbit {

class HaloParticleBatch;

class HaloLight : public platform::Quad {
public:
    static constexpr double LIFE_MIN = 0.1;
    static constexpr double LIFE_MAX = 0.8;
    static constexpr double VH_MAX = 1;
    static constexpr double VV_MIN = 1;
    static constexpr double VV_MAX = 4;
    static constexpr double ACC_MIN = 0.01;
    static constexpr double ACC_MAX = 0.1;
    static constexpr double TARGET_SCALE_MIN = 0.1;
    static constexpr double TARGET_SCALE_MAX = 0.6;
    static constexpr double DELTA_ROTATION = 0.1;
    static constexpr double LIFE_GOAL_MIN = 1;
    static constexpr double LIFE_GOAL_MAX = 3;
    static constexpr double GOAL_ACC = 0.2;

    // A quad of the frame's size and pivot (no texture draws nothing but still moves), born in
    // the band [left, left + range); counter's remainder by the batch count is its phase.
    HaloLight(double width, double height, double left, double range, int counter, int quadId,
              const std::vector<std::shared_ptr<HaloParticleBatch>>& batches);

    // A new life: place across the band, speeds, life, target scale, scale 0, a random turn.
    void initialize();
    // One step: move, grow or shrink, write the quad into its slot, count.
    void main();
    bool isLifeOver() const { return counter > life * 60; }
    // After the rabbit crossed the goal: falling, a new longer life started near its middle,
    // full size, no more wrapping.
    void setAsAfterGoal();
    void setScale(double s) { platform::DisplayObject::setScale(s); }

    double vx = 0, vy = 0;
    double left, range;
    double ay = 0;
    // Seconds.
    double life = 0;
    double targetScale = 0;
    int counter;
    bool isGoalStatus = false;
    int quadId;

private:
    int batchCount() const;
    const std::vector<std::shared_ptr<HaloParticleBatch>>& batches_;
};

}  // namespace rabbit
