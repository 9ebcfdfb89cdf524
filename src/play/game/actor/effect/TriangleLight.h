// TriangleLight: one ray of a radial light: a wedge 10 long and 10 wide, full colour at its tip
// (the origin), fading to nothing at its far edge, drawn additively.
#pragma once

#include <cstdint>

#include "platform/display/Quad.h"

namespace rabbit {

class TriangleLight : public platform::Quad {
public:
    static constexpr double LENGTH = 10;
    static constexpr double WIDTH = 10;

    explicit TriangleLight(std::uint32_t color);
};

}  // namespace rabbit
