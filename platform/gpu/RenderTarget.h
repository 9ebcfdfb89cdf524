// RenderTarget: a framebuffer that draws into a GpuTexture, with its own stencil buffer (stencil
// masks work inside render textures too) and no depth buffer. Made again on demand after a
// context loss.
#pragma once

#include "platform/gpu/GpuResource.h"

namespace platform {

class GpuTexture;

class RenderTarget : public GpuResource {
public:
    // The texture must outlive the target.
    explicit RenderTarget(GpuTexture& texture);
    ~RenderTarget() override;

    // Binds the framebuffer for drawing (the viewport is the caller's).
    void bind();
    // Binds the back buffer again.
    static void bindBackBuffer();
    GpuTexture& texture() const { return texture_; }
    int width() const;
    int height() const;

protected:
    void onContextLost() override;

private:
    void ensure();
    GpuTexture& texture_;
    unsigned framebuffer_ = 0;
    unsigned depthStencil_ = 0;
    unsigned attachedTexture_ = 0;
};

}  // namespace platform
