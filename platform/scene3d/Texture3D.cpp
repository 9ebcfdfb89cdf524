/*
 * Holds a decoded picture in straight alpha and makes its GL texture from it on the first bind, or
 * anew when bound on another context.
 */
#include "platform/scene3d/Texture3D.h"

#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuTexture.h"

namespace platform {

Texture3D::Texture3D(std::string name, BitmapData picture, bool repeat, bool smoothing)
    : name_(std::move(name)), picture_(std::move(picture)), repeat_(repeat), smoothing_(smoothing) {
    // Models draw without blending, so straight alpha is what the shader wants.
    if (picture_.premultiplied()) picture_.unpremultiply();
}

Texture3D::~Texture3D() = default;

void Texture3D::bind(GpuContext& context, int unit) {
    if (!gpu_ || gpu_->context() != &context) {
        gpu_ = std::make_unique<GpuTexture>(picture_.width(), picture_.height());
        gpu_->uploadPixels(picture_.pixels().data());
        // The restore callback holds plain pointers. They stay good because the callback belongs
        // to the texture it refills, and picture_ is not replaced after construction.
        GpuTexture* t = gpu_.get();
        const std::uint8_t* pixels = picture_.pixels().data();
        gpu_->onRestore = [t, pixels] { t->uploadPixels(pixels); };
    }
    gpu_->bind(unit, smoothing_, repeat_);
}

// The picture stays in memory, so a later bind() uploads it again.
void Texture3D::release() { gpu_.reset(); }

}  // namespace platform
