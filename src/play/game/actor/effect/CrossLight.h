// CrossLight: eight cross-shaped sparkles that pop up one after another around a point and shrink
// away; over in 1.76 s on the tween clock.
#pragma once

#include "game/actor/effect/TweenEffect.h"

namespace rabbit {

class CrossLight : public TweenEffect {
public:
    static constexpr const char* PICTURE = "EFFECT_CROSSLIGHT";
    static constexpr int SPARKLES = 8;
    static constexpr double START_DELAY = 0.1;
    static constexpr double SPARKLE_INTERVAL = 0.02;
    static constexpr double END_DELAY = 1.5;

    void initialize() override;

    int sparklesAdded() const { return added_; }

private:
    void addSparkle();
    int added_ = 0;
};

}  // namespace rabbit
