// FallingSnow: the snow of a snowy stage: sets up two particle fields over the play, many small
// flakes and a few large spinning crystals above them, and does nothing itself afterwards.
#pragma once

#include "game/actor/Actor.h"

namespace rabbit {

class FallingSnow : public Actor {
public:
    static constexpr const char* NORMAL_IMAGE = "EFFECT_SNOW_NORMAL";
    static constexpr double NORMAL_SCALE = 0.4;
    static constexpr int NORMAL_COUNT = 30;
    static constexpr double NORMAL_VX = 50;
    static constexpr double NORMAL_VY = 200;
    static constexpr double NORMAL_VA = 0;
    static constexpr double NORMAL_SWING_DIR = 0;
    static constexpr double NORMAL_SWING_AMP = 100;
    static constexpr double NORMAL_SWING_CYCLE = 4;

    static constexpr const char* CRYSTAL_IMAGE = "EFFECT_SNOW_CRYSTAL";
    static constexpr double CRYSTAL_SCALE = 1;
    static constexpr int CRYSTAL_COUNT = 2;
    static constexpr double CRYSTAL_VX = 50;
    static constexpr double CRYSTAL_VY = 300;
    static constexpr double CRYSTAL_VA = 3;
    static constexpr double CRYSTAL_SWING_DIR = 0;
    static constexpr double CRYSTAL_SWING_AMP = 100;
    static constexpr double CRYSTAL_SWING_CYCLE = 3;

    // Adds the flakes' field, then the crystals' (drawn over it); joins no pool or layer.
    void initialize() override;
};

}  // namespace rabbit
