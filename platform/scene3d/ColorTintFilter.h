// ColorTintFilter: multiplies everything a material draws by a colour (red, green, blue, alpha,
// each 0 to 1); white (1, 1, 1, 1) leaves it unchanged.
#pragma once

#include <glm/vec4.hpp>

namespace platform {

class ColorTintFilter {
public:
    void setColor(float r, float g, float b, float a) { color_ = glm::vec4(r, g, b, a); }
    // From 0xAARRGGBB.
    void setArgb(unsigned argb) {
        color_ = glm::vec4(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                           ((argb >> 24) & 0xFF) / 255.0f);
    }
    const glm::vec4& color() const { return color_; }

private:
    glm::vec4 color_{1.0f};
};

}  // namespace platform
