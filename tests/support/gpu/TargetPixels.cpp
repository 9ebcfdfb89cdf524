#include "support/gpu/TargetPixels.h"

#include <epoxy/gl.h>

#include "platform/display/RenderTexture.h"

namespace testsupport {

platform::BitmapData targetPixels(platform::RenderTexture& texture) {
    platform::RenderTarget& target = *texture.target();
    const int w = target.width(), h = target.height();
    platform::BitmapData out(w, h);
    target.bind();
    // Row 0 of a render target is the picture's top row.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels().data());
    platform::RenderTarget::bindBackBuffer();
    return out;
}

}  // namespace testsupport
