// Texture: what images draw. A ConcreteTexture is a picture on the GPU; a SubTexture is a region
// of another texture (an atlas frame); a RenderTexture is drawn into at run time. Every texture
// on the GPU holds premultiplied alpha. Sizes are in points (pixels divided by the scale).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/Geometry.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuTexture.h"
#include "platform/runtime/Promise.h"

namespace platform {

class ConcreteTexture;

struct TextureOptions {
    double scale = 1.0;
    bool mipMapping = false;
    // Wrap-around sampling (only meaningful on whole textures, not on atlas regions).
    bool repeat = false;
    // Whether pixels handed to fromPixels are already premultiplied.
    bool premultipliedAlpha = false;
    // Kept for callers that pass it; render textures are always usable as targets here.
    bool optimizeForRenderToTexture = false;
    // "bgra" (8 bits a channel) is what every picture becomes here.
    std::string format = "bgra";
    // Keep the decoded pixels so that the texture fills itself again after a context loss; only
    // on a context that can be lost (GpuContext::contextLossPossible), otherwise the copy would
    // only cost memory.
    bool keepDataForRestore = true;
};

class Texture : public std::enable_shared_from_this<Texture> {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Decodes PNG bytes; a corrupt file throws an Error named "ImageDecodeError" naming the asset.
    static std::shared_ptr<Texture> fromPngBytes(std::string_view bytes, const TextureOptions& options = {},
                                                 const std::string& assetName = "texture");
    static std::shared_ptr<Texture> fromBitmapData(const BitmapData& bitmap, const TextureOptions& options = {});
    // RGBA bytes, top row first (options.premultipliedAlpha tells whether they are premultiplied).
    static std::shared_ptr<Texture> fromPixels(const std::uint8_t* rgba, int width, int height,
                                               const TextureOptions& options = {});
    // A texture of one colour (0xAARRGGBB), in points.
    static std::shared_ptr<Texture> fromColor(double width, double height, std::uint32_t argb = 0xFFFFFFFF,
                                              const TextureOptions& options = {});
    // A transparent texture of that size in points.
    static std::shared_ptr<Texture> empty(double width, double height, const TextureOptions& options = {});
    // Packed GPU textures (the "ATF" container): this platform has no decoder for them; the
    // promise rejects with an Error named "TextureFormatError" naming the asset and the format.
    // PNG data given here loads as PNG. The result arrives on a later turn.
    static Promise<std::shared_ptr<Texture>> fromCompressedData(std::string_view bytes, const TextureOptions& options,
                                                                const std::string& assetName);
    // A region of another texture (points of the parent); frame gives the untrimmed size and
    // offset of a trimmed atlas picture; rotated marks a region stored turned by 90 degrees.
    static std::shared_ptr<Texture> fromTexture(std::shared_ptr<Texture> parent, const Rectangle& region,
                                                std::optional<Rectangle> frame = std::nullopt, bool rotated = false,
                                                double scaleModifier = 1.0);

    virtual double width() const = 0;
    virtual double height() const = 0;
    virtual double nativeWidth() const { return width() * scale(); }
    virtual double nativeHeight() const { return height() * scale(); }
    virtual double scale() const = 0;
    virtual ConcreteTexture* root() = 0;
    const ConcreteTexture* root() const { return const_cast<Texture*>(this)->root(); }
    // Untrimmed size and offset of a trimmed picture, or none.
    const std::optional<Rectangle>& frame() const { return frame_; }
    // Maps this texture's coordinates (0..1 across it) to those of its root texture.
    const Matrix& transformationMatrixToRoot() const { return toRoot_; }
    Point localToRoot(double u, double v) const { return toRoot_.transformPoint(u, v); }

    bool premultipliedAlpha() const { return true; }
    bool repeat() const;
    bool mipMapping() const;
    const std::string& format() const;
    // The size of the texture's region inside its frame (the frame's size when untrimmed).
    double frameWidth() const { return frame_ ? frame_->width : width(); }
    double frameHeight() const { return frame_ ? frame_->height : height(); }

    // The sampling a program needs for this texture, as a short text ("rgba,linear,mipnone,clamp"):
    // format, filtering, mipmapping and wrapping. Programs that depend on them put it in their
    // cache name.
    std::string lookupFlags(bool smoothing = true) const;

    // Frees the GPU memory of a root texture (sub-textures free nothing); drawing a disposed
    // texture draws nothing.
    virtual void dispose() {}

protected:
    Texture() = default;
    std::optional<Rectangle> frame_;
    Matrix toRoot_;
};

class ConcreteTexture : public Texture {
public:
    ConcreteTexture(int nativeWidth, int nativeHeight, const TextureOptions& options,
                    GpuTexture::Format format = GpuTexture::Format::Rgba8);
    ~ConcreteTexture() override;

    double width() const override { return nativeWidth_ / options_.scale; }
    double height() const override { return nativeHeight_ / options_.scale; }
    double nativeWidth() const override { return nativeWidth_; }
    double nativeHeight() const override { return nativeHeight_; }
    double scale() const override { return options_.scale; }
    ConcreteTexture* root() override { return this; }
    const TextureOptions& options() const { return options_; }

    // Uploads a picture of the texture's native size (premultiplying it when needed); one given
    // away is premultiplied in place, and kept without a copy when it is kept.
    void uploadBitmapData(const BitmapData& bitmap);
    void uploadBitmapData(BitmapData&& bitmap);
    // Fills the texture with one colour (0xAARRGGBB, straight alpha).
    void clear(std::uint32_t argb = 0);
    // The GPU texture, or null once disposed.
    GpuTexture* gpu() { return gpu_.get(); }
    bool disposed() const { return !gpu_; }
    void dispose() override;
    // Whether a CPU copy of the pixels is kept for a new context.
    bool keepsPixels() const { return kept_.has_value(); }

    // Runs after a context loss instead of the default restore (which re-uploads the kept data
    // or clears the texture).
    std::function<void(ConcreteTexture&)> onRestore;

private:
    void restore();
    // Throws unless the picture has the texture's native size.
    void checkFits(const BitmapData& bitmap) const;
    // Whether a CPU copy is kept: asked for, and on a context that can be lost.
    bool keepsForRestore() const;
    int nativeWidth_;
    int nativeHeight_;
    TextureOptions options_;
    std::unique_ptr<GpuTexture> gpu_;
    std::optional<BitmapData> kept_;
};

class SubTexture : public Texture {
public:
    SubTexture(std::shared_ptr<Texture> parent, const Rectangle& region, std::optional<Rectangle> frame, bool rotated,
               double scaleModifier);

    double width() const override { return width_; }
    double height() const override { return height_; }
    double scale() const override { return parent_->scale() * scaleModifier_; }
    ConcreteTexture* root() override { return parent_->root(); }
    const std::shared_ptr<Texture>& parent() const { return parent_; }
    const Rectangle& region() const { return region_; }
    bool rotated() const { return rotated_; }

private:
    std::shared_ptr<Texture> parent_;
    Rectangle region_;
    bool rotated_;
    double scaleModifier_;
    double width_;
    double height_;
};

}  // namespace platform
