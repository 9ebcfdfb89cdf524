// WaveRequest: one queued dip of the water surface, growing while it waits to be handed over.
#pragma once

#include <cstdint>

namespace rabbit {

struct WaveRequest {
    // Growth of a waiting dip per step.
    static constexpr double WAVE_WIDTH_DELTA = 15;
    static constexpr double WAVE_HEIGHT_DELTA = 10;
    // Steps a dip may wait before it is dropped.
    static constexpr std::int32_t DEFAULT_LIFE = 6;

    double x = 0;
    double y = 0;
    // The full size of the dip's ellipse.
    double width = 0;
    double height = 0;
    std::int32_t life = DEFAULT_LIFE;
};

}  // namespace rabbit
