#include "platform/gpu/RenderTarget.h"

#include <epoxy/gl.h>

#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuTexture.h"
#include "platform/runtime/Error.h"

namespace platform {

RenderTarget::RenderTarget(GpuTexture& texture) : GpuResource(texture.context()), texture_(texture) {}

RenderTarget::~RenderTarget() {
    if (!onGpu()) return;
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
}

int RenderTarget::width() const { return texture_.width(); }
int RenderTarget::height() const { return texture_.height(); }

void RenderTarget::onContextLost() { framebuffer_ = depthStencil_ = attachedTexture_ = 0; }

void RenderTarget::ensure() {
    unsigned tex = texture_.id();
    if (framebuffer_ && onGpu() && tex == attachedTexture_) return;
    if (!context() || !context()->available()) return;
    if (framebuffer_ && onGpu()) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &depthStencil_);
    }
    generation_ = context()->generation();
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &depthStencil_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    // Only the masks' stencil: nothing draws into a target with the depth test (the 3D pass draws
    // on the back buffer), and a depth buffer beside it took three bytes a pixel more. A driver
    // that cannot pair a stencil alone with the colour gets the combined buffer.
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, texture_.width(), texture_.height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, texture_.width(), texture_.height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    }
    attachedTexture_ = tex;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw Error::named("GpuError", "[RenderTarget] incomplete framebuffer of " + std::to_string(texture_.width()) +
                                           " x " + std::to_string(texture_.height()));
}

void RenderTarget::bind() {
    ensure();
    // Bound to be drawn into (or cleared): its texture's pixels may change.
    GpuTexture::noteContentChange();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void RenderTarget::bindBackBuffer() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

}  // namespace platform
