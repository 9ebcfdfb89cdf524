// TextureMapFilter: the texture a material samples and the UV offset added to every texture
// coordinate before sampling (with repeat wrapping, an offset of 1 is the same as 0).
#pragma once

#include <memory>

#include <glm/vec2.hpp>

#include "platform/scene3d/Texture3D.h"

namespace platform {

class TextureMapFilter {
public:
    explicit TextureMapFilter(std::shared_ptr<Texture3D> texture) : texture_(std::move(texture)) {}

    const std::shared_ptr<Texture3D>& texture() const { return texture_; }
    void setUvOffset(float u, float v) { offset_ = glm::vec2(u, v); }
    const glm::vec2& uvOffset() const { return offset_; }

private:
    std::shared_ptr<Texture3D> texture_;
    glm::vec2 offset_{0.0f};
};

}  // namespace platform
