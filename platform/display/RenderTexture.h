// RenderTexture: a texture that display objects are drawn into at run time. A persistent one
// keeps its content (each drawing lands on the previous ones); any other is emptied before each
// draw (or bundle of draws). Its content is lost with the GPU context: after a new context it
// is transparent again.
#pragma once

#include <functional>
#include <memory>

#include "platform/display/Texture.h"
#include "platform/gpu/RenderTarget.h"

namespace platform {

class DisplayObject;
class Painter;

class RenderTexture : public Texture {
public:
    // Size in points; the GPU texture is width × scale by height × scale pixels.
    RenderTexture(double width, double height, bool persistent = true, double scale = 1.0);
    ~RenderTexture() override;

    double width() const override { return root_->width(); }
    double height() const override { return root_->height(); }
    double scale() const override { return root_->scale(); }
    ConcreteTexture* root() override { return root_.get(); }
    bool isPersistent() const { return persistent_; }

    // Draws the object with the matrix as its transform (its own transform when null) and the
    // alpha, onto the content (persistent) or onto an empty texture.
    void draw(DisplayObject& object, const Matrix* matrix = nullptr, double alpha = 1.0);
    // Runs several draw() calls as one: a texture that is not persistent is emptied once.
    void drawBundled(const std::function<void()>& drawing);
    // Fills the texture with a colour (premultiplied from rgb and alpha).
    void clear(unsigned rgb = 0, double alpha = 0);
    void dispose() override;
    RenderTarget* target() { return target_.get(); }

private:
    void begin(Painter& painter, bool& outside);
    void end(Painter& painter, bool outside);
    std::shared_ptr<ConcreteTexture> root_;
    std::unique_ptr<RenderTarget> target_;
    bool persistent_;
    int bundleDepth_ = 0;
};

}  // namespace platform
