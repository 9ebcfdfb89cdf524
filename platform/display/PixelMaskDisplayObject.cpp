/*
 * Draws a sprite's children through the alpha of a second display object. Each render draws the
 * children and the mask into two off-screen textures covering the same screen area, then a shader
 * multiplies one by the other in the outer target. The textures are kept between frames and
 * replaced when their size changes.
 */
#include "platform/display/PixelMaskDisplayObject.h"

#include <algorithm>
#include <cmath>

#include "platform/display/FragmentFilter.h"
#include "platform/display/Painter.h"
#include "platform/gpu/ProgramCache.h"

namespace platform {

namespace {

// Scaling all four channels by the mask's alpha keeps a premultiplied colour premultiplied.
const char* MASK_FRAGMENT = R"(#version 300 es
precision highp float;
in vec2 v_texCoords;
in vec4 v_color;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
uniform vec2 u_maskUv;
uniform float u_inverted;
out vec4 fragColor;
void main() {
    float m = texture(u_mask, v_texCoords * u_maskUv).a;
    if (u_inverted > 0.5) m = 1.0 - m;
    fragColor = texture(u_texture, v_texCoords) * m * v_color;
}
)";

}  // namespace

void PixelMaskDisplayObject::Buffer::ensure(int w, int h) {
    if (texture && texture->width() == w && texture->height() == h) return;
    // The target was built on the old texture, so it goes first.
    target.reset();
    texture = std::make_unique<GpuTexture>(w, h);
    target = std::make_unique<RenderTarget>(*texture);
}

PixelMaskDisplayObject::PixelMaskDisplayObject(double scaleFactor) : scaleFactor_(scaleFactor > 0 ? scaleFactor : 1.0) {}

PixelMaskDisplayObject::~PixelMaskDisplayObject() = default;

void PixelMaskDisplayObject::render(Painter& painter) {
    // A signing walk must not touch the GPU, and this drawing needs render targets, so the frame
    // is left without a signature.
    if (pixelMask_ && painter.signing()) return painter.markUnsigned();
    if (!pixelMask_ || !painter.context().available()) {
        if (!pixelMask_) Sprite::render(painter);
        return;
    }
    Matrix outer = painter.state().modelview;
    // From here on b is in pixels of the current target; clipping it to the target bounds the
    // buffers' size.
    Rectangle b = outer.transformRect(DisplayObjectContainer::getBounds(this));
    b = b.intersection(Rectangle(0, 0, painter.targetWidth(), painter.targetHeight()));
    if (b.isEmpty()) return;
    // Rounds outward to whole pixels so that buffer texels line up with target pixels: 10.3 to
    // 20.2 becomes 10 to 21, width 11.
    b = Rectangle(std::floor(b.x), std::floor(b.y), std::ceil(b.right()) - std::floor(b.x),
                  std::ceil(b.bottom()) - std::floor(b.y));
    int cw = static_cast<int>(b.width), ch = static_cast<int>(b.height);
    int mw = std::max(1, static_cast<int>(std::ceil(b.width * scaleFactor_)));
    int mh = std::max(1, static_cast<int>(std::ceil(b.height * scaleFactor_)));
    content_.ensure(cw, ch);
    mask_.ensure(mw, mh);

    painter.pushRenderTarget(*content_.target, true);
    Matrix m = outer;
    // Moves the corner of b to the buffer's origin.
    m.translate(-b.x, -b.y);
    painter.state().modelview = m;
    Sprite::render(painter);
    painter.popRenderTarget();

    painter.pushRenderTarget(*mask_.target, true);
    Matrix mm = pixelMask_->transformationMatrix();
    mm.concat(outer);
    mm.translate(-b.x, -b.y);
    // Scaling comes last, after the shift, so the offset shrinks with the mask.
    mm.scale(scaleFactor_, scaleFactor_);
    painter.state().modelview = mm;
    pixelMask_->render(painter);
    painter.popRenderTarget();

    auto program = ProgramCache::current().getOrCreate("PixelMaskDisplayObject", [] {
        return std::make_shared<Program>(Painter::standardVertexShader(), MASK_FRAGMENT, "PixelMaskDisplayObject");
    });
    painter.pushState();
    // The rectangle is already in target pixels, so the modelview must not be applied again.
    painter.state().modelview.identity();
    // The mask fills only part of its rounded-up buffer. Width 11 at scale 0.5 needs 5.5 texels of
    // 6, so maskU is about 0.917.
    double maskU = b.width * scaleFactor_ / mw, maskV = b.height * scaleFactor_ / mh;
    painter.drawTexturedRect(b, Rectangle(0, 0, 1, 1), *program, [&](Program& p) {
        content_.texture->bind(0, true, false);
        mask_.texture->bind(1, true, false);
        p.setInt("u_texture", 0);
        p.setInt("u_mask", 1);
        p.setVec2("u_maskUv", static_cast<float>(maskU), static_cast<float>(maskV));
        p.setFloat("u_inverted", inverted_ ? 1.0f : 0.0f);
    });
    painter.popState();
    // The textures were bound behind the painter's back, so its cached state no longer holds.
    painter.invalidateCaches();
}

void PixelMaskDisplayObject::dispose() {
    if (pixelMask_) pixelMask_->dispose();
    pixelMask_.reset();
    content_ = Buffer();
    mask_ = Buffer();
    Sprite::dispose();
}

}  // namespace platform
