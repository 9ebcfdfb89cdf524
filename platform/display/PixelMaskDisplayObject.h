// PixelMaskDisplayObject: a container whose children show only where its pixel mask is opaque
// (by the mask's alpha, not its shape), or only where it is transparent when inverted. The mask
// lies in the container's coordinates and may be drawn at a lower resolution (scaleFactor).
#pragma once

#include <memory>

#include "platform/display/Sprite.h"
#include "platform/gpu/GpuTexture.h"
#include "platform/gpu/RenderTarget.h"

namespace platform {

class PixelMaskDisplayObject : public Sprite {
public:
    explicit PixelMaskDisplayObject(double scaleFactor = 1.0);
    ~PixelMaskDisplayObject() override;

    const std::shared_ptr<DisplayObject>& pixelMask() const { return pixelMask_; }
    void setPixelMask(std::shared_ptr<DisplayObject> mask) { pixelMask_ = std::move(mask); }
    bool inverted() const { return inverted_; }
    void setInverted(bool v) { inverted_ = v; }
    double scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(double v) { scaleFactor_ = v > 0 ? v : 1.0; }

    void render(Painter& painter) override;
    void dispose() override;

private:
    struct Buffer {
        std::unique_ptr<GpuTexture> texture;
        std::unique_ptr<RenderTarget> target;
        void ensure(int w, int h);
    };
    std::shared_ptr<DisplayObject> pixelMask_;
    double scaleFactor_;
    bool inverted_ = false;
    Buffer content_;
    Buffer mask_;
};

}  // namespace platform
