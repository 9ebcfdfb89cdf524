#include "core/GameCamera.h"

#include <cmath>

#include "game/YCompression.h"

namespace rabbit {

GameCamera GameCamera::compute(std::uint32_t usedHeight, std::uint32_t viewportWidth, std::uint32_t viewportHeight,
                               double contentScaleFactor) {
    GameCamera c;
    c.halfHeight = static_cast<int>(std::floor(usedHeight / 2.0));
    c.halfWidth = static_cast<int>(std::floor(c.halfHeight * (double(viewportWidth) / viewportHeight)));
    c.distance = static_cast<int>(std::floor(DISTANCE_UNITS * contentScaleFactor));
    c.nearPlane = 0;
    c.farPlane = 2.0 * c.distance;
    // The arcsine and arccosine of the ground's y compression are used as the two coordinates
    // themselves: the tilt that shows the ground compressed.
    c.eyeX = 0;
    c.eyeY = c.distance * std::asin(1 / YCompression::FACTOR);
    c.eyeZ = -c.distance * std::acos(1 / YCompression::FACTOR);
    return c;
}

}  // namespace rabbit
