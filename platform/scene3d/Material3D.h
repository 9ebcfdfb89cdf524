// Material3D: how a part of a mesh is coloured: a base colour, optionally a texture (its
// texture-map filter, with a changeable UV offset), and a colour tint over both. Models draw
// unlit: colour = base colour × texture at (uv + offset) × tint.
#pragma once

#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "platform/scene3d/ColorTintFilter.h"
#include "platform/scene3d/TextureMapFilter.h"

namespace platform {

class Material3D {
public:
    Material3D(std::string name, glm::vec4 baseColor, std::shared_ptr<Texture3D> texture);

    const std::string& name() const { return name_; }
    const glm::vec4& baseColor() const { return baseColor_; }
    // Every material has a tint; only textured ones have a texture map (null otherwise).
    ColorTintFilter& colorTintFilter() { return tint_; }
    const ColorTintFilter& colorTintFilter() const { return tint_; }
    TextureMapFilter* textureMapFilter() { return textureMap_.get(); }
    const TextureMapFilter* textureMapFilter() const { return textureMap_.get(); }

    void release();

private:
    std::string name_;
    glm::vec4 baseColor_;
    ColorTintFilter tint_;
    std::unique_ptr<TextureMapFilter> textureMap_;
};

}  // namespace platform
