/*
 * Creates a texture map only when given a texture, so release() has nothing to do for a plain
 * coloured material.
 */
#include "platform/scene3d/Material3D.h"

namespace platform {

Material3D::Material3D(std::string name, glm::vec4 baseColor, std::shared_ptr<Texture3D> texture)
    : name_(std::move(name)), baseColor_(baseColor) {
    if (texture) textureMap_ = std::make_unique<TextureMapFilter>(std::move(texture));
}

void Material3D::release() {
    if (textureMap_ && textureMap_->texture()) textureMap_->texture()->release();
}

}  // namespace platform
