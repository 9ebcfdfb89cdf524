// GpuTexture: one GL 2D texture with its sampling state. Without a GPU context it only records
// its size, so code that runs without a GPU (tree tests, tools) still works.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/gpu/GpuResource.h"

namespace platform {

class GpuTexture : public GpuResource {
public:
    enum class Format {
        Rgba8,
        Etc2Rgb8,    // also reads ETC1 data
        Etc2Rgba8,
        S3tcDxt1,
        S3tcDxt5,
    };

    GpuTexture(int width, int height, bool mipmaps = false, Format format = Format::Rgba8);
    ~GpuTexture() override;

    int width() const { return width_; }
    int height() const { return height_; }
    bool mipmaps() const { return mipmaps_; }
    Format format() const { return format_; }
    // Whether the live context can sample this compressed format.
    static bool supports(Format format);
    // The GPU memory this texture takes (its mipmaps included), and what every texture alive
    // takes together (for the memory benchmarks).
    std::size_t bytes() const;
    static std::size_t bytesInUse() { return bytesInUse_; }
    // Grows whenever the pixels of any texture may have changed (an upload, or a render target
    // bound to be drawn into): a frame that samples the same textures at the same revision shows
    // the same pixels.
    static std::uint64_t contentRevision() { return contentRevision_; }
    static void noteContentChange() { ++contentRevision_; }

    // Level 0 (and the other levels derived from it when mipmapped) from RGBA bytes, top row first.
    void uploadPixels(const std::uint8_t* rgba, int level = 0);
    void uploadSubImage(int x, int y, int width, int height, const std::uint8_t* rgba);
    void uploadCompressed(const void* data, std::size_t bytes, int level = 0);
    void generateMipmaps();

    // Binds to a texture unit with the sampling wanted (smoothing: bilinear, else nearest).
    void bind(int unit, bool smoothing = true, bool repeat = false);
    // The GL name (made on demand); 0 without a context.
    unsigned id();

    // Runs after the texture was made again on a new context (its content is then empty).
    std::function<void()> onRestore;

protected:
    void onContextLost() override;
    void onContextRestored() override;

private:
    void ensure();
    int width_;
    int height_;
    bool mipmaps_;
    Format format_;
    unsigned id_ = 0;
    static inline std::size_t bytesInUse_ = 0;
    static inline std::uint64_t contentRevision_ = 0;
    int filter_ = -1;
    int wrap_ = -1;
};

}  // namespace platform
