#include "game/actor/effect/TriangleLight.h"

#include "display/CustomBlendMode.h"

namespace rabbit {

TriangleLight::TriangleLight(std::uint32_t color) : platform::Quad(LENGTH, WIDTH, color & 0xFFFFFF) {
    // Both left corners meet at the tip; the right edge is the far edge.
    setVertexPosition(0, 0, 0);
    setVertexPosition(2, 0, 0);
    setVertexPosition(1, LENGTH, -WIDTH / 2);
    setVertexPosition(3, LENGTH, WIDTH / 2);
    setVertexAlpha(1, 0);
    setVertexAlpha(3, 0);
    setBlendMode(CustomBlendMode::CUSTOM_ADD);
}

}  // namespace rabbit
