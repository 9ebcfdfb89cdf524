#include "game/actor/water/BackgroundWaterOcean.h"

namespace rabbit {

BackgroundWater::Settings BackgroundWaterOcean::oceanSettings() {
    Settings s;
    // 96 × 12 world units of noise features; the noise pictures are not kept: a new GPU context
    // makes them again from their seeds.
    s.waves[0] = WaveSource::Settings{-0.4, -0.2, 96 * RESOLUTION, 12 * RESOLUTION, 0.5, false};
    s.waves[1] = WaveSource::Settings{0.3, 0.5, 96 * RESOLUTION, 12 * RESOLUTION, 0.5, false};
    s.scaleX = 20 * RESOLUTION;
    s.scaleY = 140 * RESOLUTION;
    s.scrollRatio = 0.3;
    s.plainColor = 0x1F5F9A;
    return s;
}

BackgroundWaterOcean::BackgroundWaterOcean() : BackgroundWater(oceanSettings()) {}

}  // namespace rabbit
