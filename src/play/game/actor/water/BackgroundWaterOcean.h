// BackgroundWaterOcean: the water of the last area's ocean: the same surface as the other areas'
// with finer and stronger waves, the first pattern drifting left and up, the highlights drifting
// at half the distortion's speed, and a distortion that follows the world along at 0.3 of its
// scroll.
#pragma once

#include "game/actor/water/BackgroundWater.h"

namespace rabbit {

class BackgroundWaterOcean : public BackgroundWater {
public:
    static constexpr const char* AREA_ID = "AREA5";

    static Settings oceanSettings();

    BackgroundWaterOcean();
};

}  // namespace rabbit
