// BitmapData: an RGBA picture in memory (8 bits a channel, top row first), with PNG decoding and
// encoding. Textures are made from it; screenshots and read-backs come back as one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class BitmapData {
public:
    BitmapData() = default;
    // A picture filled with one colour (0xAARRGGBB, straight alpha).
    BitmapData(int width, int height, std::uint32_t argb = 0);
    BitmapData(int width, int height, std::vector<std::uint8_t> rgba, bool premultiplied = false);

    // Decodes PNG bytes. A corrupt or unsupported file throws an Error named "ImageDecodeError"
    // whose message names the asset.
    static BitmapData decodePng(std::string_view bytes, const std::string& assetName);
    // True when the bytes start with the PNG signature.
    static bool looksLikePng(std::string_view bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    // Whether the colour channels are already multiplied by alpha.
    bool premultiplied() const { return premultiplied_; }
    const std::vector<std::uint8_t>& pixels() const { return rgba_; }
    std::vector<std::uint8_t>& pixels() { return rgba_; }

    // 0xAARRGGBB of one pixel, as stored (straight or premultiplied); 0 outside the picture.
    std::uint32_t getPixel32(int x, int y) const;
    void setPixel32(int x, int y, std::uint32_t argb);
    void fillRect(int x, int y, int w, int h, std::uint32_t argb);

    void premultiply();
    void unpremultiply();
    void flipVertically();
    // A copy of a part of the picture, clipped to it.
    BitmapData region(int x, int y, int w, int h) const;

    // Fills the picture with Perlin noise: features of baseX × baseY pixels, octaves of double
    // frequency and half weight, a seed (same seed, same picture), tiling seamlessly when
    // stitched, fractal (smooth, around mid-grey) or turbulence (absolute values). Channel flags:
    // 1 red, 2 green, 4 blue, 8 alpha; each chosen channel gets noise of its own unless grey,
    // the others are 0 (alpha 255).
    void perlinNoise(double baseX, double baseY, int octaves, int seed, bool stitch, bool fractal,
                     unsigned channels = 7, bool grey = false);

    // PNG bytes of the picture with straight alpha.
    std::string encodePng() const;
    // Writes the picture as a PNG file; throws an Error named "IOError" on failure.
    void writePng(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = false;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace platform
