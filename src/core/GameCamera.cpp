/*
 * Computes a camera's view extents, depth range and eye position from the used height, the
 * viewport's shape and the content scale.
 */
#include "core/GameCamera.h"

#include <cmath>

namespace rabbit {

GameCamera GameCamera::compute(std::uint32_t usedHeight, std::uint32_t viewportWidth, std::uint32_t viewportHeight,
                               double contentScaleFactor) {
    GameCamera c;
    c.halfHeight = static_cast<int>(std::floor(usedHeight / 2.0));
    // Built on the half height already rounded down: a used height of 501 in a 1000 by 500
    // viewport gives 250, then 500.
    c.halfWidth = static_cast<int>(std::floor(c.halfHeight * (double(viewportWidth) / viewportHeight)));
    c.distance = static_cast<int>(std::floor(DISTANCE_UNITS * contentScaleFactor));
    c.nearPlane = 0;
    // The far plane lies at twice the distance, which puts the distance midway through the depth
    // range.
    c.farPlane = 2.0 * c.distance;
    // The arcsine and arccosine of 1/1.5 are used as the two coordinates themselves.
    c.eyeX = 0;
    c.eyeY = c.distance * std::asin(1 / 1.5);
    c.eyeZ = -c.distance * std::acos(1 / 1.5);
    return c;
}

}  // namespace rabbit
