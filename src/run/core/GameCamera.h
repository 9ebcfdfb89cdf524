// GameCamera: the orthographic game camera of the 3D scene. With the usual screens one 3D unit
// is one pixel and the 3D origin is the centre of the screen.
#pragma once

#include <cstdint>

namespace rabbit {

struct GameCamera {
    // The distance of the camera from the origin is this many logical units.
    static constexpr double DISTANCE_UNITS = 1500;

    int halfHeight = 0;
    int halfWidth = 0;
    int distance = 0;
    // Orthographic projection: left -halfWidth, right halfWidth, bottom -halfHeight, top halfHeight.
    double nearPlane = 0;
    double farPlane = 0;
    // The camera stands here and looks at the origin.
    double eyeX = 0, eyeY = 0, eyeZ = 0;

    // usedHeight: Terminal's height after the screen fit; the viewport is the full screen.
    static GameCamera compute(std::uint32_t usedHeight, std::uint32_t viewportWidth, std::uint32_t viewportHeight,
                              double contentScaleFactor);
};

}  // namespace rabbit
