/*
 * Display objects are drawn through the Painter into a GPU texture that root_ owns and target_
 * wraps. Both draw() and clear() work inside a painter frame: they join one already running, or
 * open one and close it themselves. bundleDepth_ tells draw() whether a surrounding bundle has
 * already emptied a texture that is not persistent. Once dispose() has dropped the target, both
 * return without doing anything.
 */
#include "platform/display/RenderTexture.h"

#include <cmath>

#include "platform/display/DisplayObject.h"
#include "platform/display/FragmentFilter.h"
#include "platform/display/Painter.h"
#include "platform/runtime/Error.h"

namespace platform {

namespace {

TextureOptions renderOptions(double scale) {
    TextureOptions o;
    o.scale = scale > 0 ? scale : 1;
    o.keepDataForRestore = false;
    o.optimizeForRenderToTexture = true;
    return o;
}

}  // namespace

RenderTexture::RenderTexture(double width, double height, bool persistent, double scale) : persistent_(persistent) {
    TextureOptions o = renderOptions(scale);
    // Rounds up to whole pixels, at least 1. The small subtraction absorbs floating-point noise:
    // 100 points at scale 1.1 give 110.00000000000001, which would otherwise become 111.
    int w = std::max(1, static_cast<int>(std::ceil(width * o.scale - 1e-9)));
    int h = std::max(1, static_cast<int>(std::ceil(height * o.scale - 1e-9)));
    root_ = std::make_shared<ConcreteTexture>(w, h, o);
    target_ = std::make_unique<RenderTarget>(*root_->gpu());
    clear();
}

RenderTexture::~RenderTexture() { target_.reset(); }

void RenderTexture::begin(Painter& painter, bool& outside) {
    // Remembered for end(), so that a frame begun by someone else is left running.
    outside = !painter.active();
    if (outside)
        painter.beginFrame(0, 0, painter.context().backBufferWidth(), painter.context().backBufferHeight());
    painter.pushRenderTarget(*target_, false);
}

void RenderTexture::end(Painter& painter, bool outside) {
    painter.popRenderTarget();
    if (outside) painter.endFrame();
}

void RenderTexture::draw(DisplayObject& object, const Matrix* matrix, double alpha) {
    if (!target_ || !root_->gpu() || !target_->context()) return;
    if (!persistent_ && bundleDepth_ == 0) clear();
    Painter& painter = Painter::forContext(*target_->context());
    bool outside = false;
    begin(painter, outside);
    auto& s = painter.state();
    s.modelview = matrix ? *matrix : object.transformationMatrix();
    // The matrix is in points while the target is in pixels, so the texture's scale goes on top.
    s.modelview.scale(scale(), scale());
    s.alpha = alpha * object.alpha();
    if (object.blendModeObject()) s.blendMode = object.blendModeObject();
    DisplayObject* mask = object.mask().get();
    if (mask) painter.drawMask(*mask, object);
    if (object.filter())
        object.filter()->render(painter, object);
    else
        object.render(painter);
    if (mask) painter.eraseMask(*mask, object);
    end(painter, outside);
}

void RenderTexture::drawBundled(const std::function<void()>& drawing) {
    // Emptied before the depth rises; draws and nested bundles inside then see a depth above 0 and
    // skip their own clear.
    if (!persistent_ && bundleDepth_ == 0) clear();
    ++bundleDepth_;
    try {
        drawing();
    } catch (...) {
        // Without this, a throwing callback would leave the depth raised and later draws would no
        // longer empty the texture.
        --bundleDepth_;
        throw;
    }
    --bundleDepth_;
}

void RenderTexture::clear(unsigned rgb, double alpha) {
    if (!target_ || !root_->gpu() || !target_->context() || !target_->context()->available()) return;
    Painter& painter = Painter::forContext(*target_->context());
    bool outside = !painter.active();
    if (outside) painter.beginFrame(0, 0, painter.context().backBufferWidth(), painter.context().backBufferHeight());
    painter.pushRenderTarget(*target_, true, rgb, alpha);
    painter.popRenderTarget();
    if (outside) painter.endFrame();
}

void RenderTexture::dispose() {
    target_.reset();
    root_->dispose();
}

}  // namespace platform
