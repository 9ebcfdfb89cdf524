/*
 * Holds a picture as a flat byte array, four bytes a pixel in R, G, B, A order, and decodes,
 * edits, generates and encodes it. Pixel (x, y) starts at byte (y * width_ + x) * 4, while single
 * colours are passed in and out as 0xAARRGGBB. premultiplied_ says how the colour bytes relate to
 * alpha, so code that converts or replaces the bytes has to keep it in step. PNG data goes through
 * stb in both directions.
 */
#include "platform/gpu/BitmapData.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/runtime/Error.h"

namespace platform {

namespace {

constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Write callback for stb: context is the std::string given to stbi_write_png_to_func, and
// appending keeps the result right however many chunks arrive.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

// Negative sizes become 0. rgba_ is sized from the clamped members, which works because the class
// declares width_ and height_ before it.
BitmapData::BitmapData(int width, int height, std::uint32_t argb)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      rgba_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) {
    fillRect(0, 0, width_, height_, argb);
}

BitmapData::BitmapData(int width, int height, std::vector<std::uint8_t> rgba, bool premultiplied)
    : width_(width), height_(height), premultiplied_(premultiplied), rgba_(std::move(rgba)) {
    // The sign tests come ahead of the casts, which would turn a negative size into a huge one. A
    // 2 x 3 picture needs exactly 24 bytes.
    if (width < 0 || height < 0 || rgba_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw Error::named("ArgumentError", "BitmapData: " + std::to_string(rgba_.size()) + " bytes do not make " +
                                                std::to_string(width) + " x " + std::to_string(height) + " RGBA pixels");
}

bool BitmapData::looksLikePng(std::string_view bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), PNG_SIGNATURE, 8) == 0;
}

BitmapData BitmapData::decodePng(std::string_view bytes, const std::string& assetName) {
    if (!looksLikePng(bytes))
        throw Error::named("ImageDecodeError", "cannot decode image '" + assetName + "': not a PNG file (" +
                                                   std::to_string(bytes.size()) + " bytes)");
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        throw Error::named("ImageDecodeError", "cannot decode image '" + assetName + "': file too large");
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb deliver RGBA even for a grey or RGB file, so the buffer is w * h * 4
    // bytes.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        throw Error::named("ImageDecodeError",
                           "cannot decode image '" + assetName + "': " + (why ? why : "corrupt PNG data"));
    }
    std::vector<std::uint8_t> rgba(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return BitmapData(w, h, std::move(rgba), false);
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
    // 0x80FF4020 is stored as FF 40 20 80; the casts keep the low 8 bits of each shifted value.
    p[0] = static_cast<std::uint8_t>(argb >> 16);
    p[1] = static_cast<std::uint8_t>(argb >> 8);
    p[2] = static_cast<std::uint8_t>(argb);
    p[3] = static_cast<std::uint8_t>(argb >> 24);
}

// Overwrites rather than blends, and clips to the picture: x = -2 with w = 5 fills columns 0 to 2.
// The colour is stored as given, so a premultiplied picture needs a premultiplied colour.
void BitmapData::fillRect(int x, int y, int w, int h, std::uint32_t argb) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) setPixel32(xx, yy, argb);
}

void BitmapData::premultiply() {
    if (premultiplied_) return;
    for (std::size_t i = 0; i < rgba_.size(); i += 4) {
        unsigned a = rgba_[i + 3];
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100.
        for (int c = 0; c < 3; ++c) rgba_[i + c] = static_cast<std::uint8_t>((rgba_[i + c] * a + 127) / 255);
    }
    premultiplied_ = true;
}

void BitmapData::unpremultiply() {
    if (!premultiplied_) return;
    for (std::size_t i = 0; i < rgba_.size(); i += 4) {
        unsigned a = rgba_[i + 3];
        // The round trip is lossy: that 100 at alpha 128 comes back as (25500 + 64) / 128 = 199.
        // Alpha 0 leaves no colour to recover and gives 0; the cap at 255 handles a channel larger
        // than its alpha.
        for (int c = 0; c < 3; ++c)
            rgba_[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (rgba_[i + c] * 255 + a / 2) / a));
    }
    premultiplied_ = false;
}

void BitmapData::flipVertically() {
    std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Stops at the middle: of 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = &rgba_[static_cast<std::size_t>(y) * row];
        std::uint8_t* b = &rgba_[static_cast<std::size_t>(height_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

BitmapData BitmapData::region(int x, int y, int w, int h) const {
    // Both corners are clamped, so the result shrinks instead of being padded: x = -10 with w = 30
    // gives 20 columns in a wide enough picture, and a rectangle wholly outside gives an empty
    // one.
    int x0 = std::clamp(x, 0, width_), y0 = std::clamp(y, 0, height_);
    int x1 = std::clamp(x + w, 0, width_), y1 = std::clamp(y + h, 0, height_);
    BitmapData out(x1 - x0, y1 - y0);
    // The rows are copied byte for byte, so the copy must carry the same alpha state.
    out.premultiplied_ = premultiplied_;
    for (int yy = y0; yy < y1; ++yy)
        std::memcpy(&out.rgba_[static_cast<std::size_t>(yy - y0) * static_cast<std::size_t>(out.width_) * 4],
                    &rgba_[(static_cast<std::size_t>(yy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x0)) * 4],
                    static_cast<std::size_t>(out.width_) * 4);
    return out;
}

void BitmapData::perlinNoise(double baseX, double baseY, int octaves, int seed, bool stitch, bool fractal,
                             unsigned channels, bool grey) {
    if (empty()) return;
    baseX = std::max(1e-6, baseX);
    baseY = std::max(1e-6, baseY);
    octaves = std::max(1, octaves);
    auto value = [&](int channel, int px, int py) {
        double sum = 0, weight = 0, amplitude = 1;
        for (int o = 0; o < octaves; ++o) {
            double scale = std::ldexp(1.0, o);
            float x, y;
            int wrapX = 0, wrapY = 0;
            if (stitch) {
                // Whole periods across the picture make its edges meet.
                wrapX = std::max(1, static_cast<int>(std::lround(width_ / baseX * scale)));
                wrapY = std::max(1, static_cast<int>(std::lround(height_ / baseY * scale)));
                x = static_cast<float>((px + 0.5) / width_ * wrapX);
                y = static_cast<float>((py + 0.5) / height_ * wrapY);
            } else {
                x = static_cast<float>((px + 0.5) / baseX * scale);
                y = static_cast<float>((py + 0.5) / baseY * scale);
            }
            // z moves channels and octaves to different slices of the noise. It also depends on
            // the seed because s8 keeps only 8 bits: seeds 1 and 257 share s8 but not z.
            float z = static_cast<float>(channel * 7.31 + o * 3.17 + (seed % 997) * 0.713);
            auto s8 = static_cast<unsigned char>((seed * 131 + channel * 17 + o) & 0xFF);
            double n = stitch ? stb_perlin_noise3_wrap_nonpow2(x, y, z, wrapX, wrapY, 0, s8)
                              : stb_perlin_noise3_seed(x, y, z, 0, 0, 0, s8);
            sum += amplitude * (fractal ? n : std::fabs(n));
            weight += amplitude;
            amplitude *= 0.5;
        }
        // Dividing by the total weight, 1.75 for three octaves, keeps the range independent of the
        // octave count. A noise value of 0 is then stored as 128 when fractal and as 0 for
        // turbulence.
        double v = sum / weight;
        if (fractal) v = v * 0.5 + 0.5;
        return static_cast<std::uint8_t>(std::clamp(v * 255.0 + 0.5, 0.0, 255.0));
    };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
            // Grey noise is computed once and shared by the chosen colour channels; alpha still
            // gets its own from channel 3.
            std::uint8_t g = grey ? value(0, x, y) : 0;
            for (int c = 0; c < 3; ++c)
                p[c] = (channels & (1u << c)) ? (grey ? g : value(c, x, y)) : 0;
            p[3] = (channels & 8u) ? value(3, x, y) : 255;
        }
    premultiplied_ = false;
}

std::string BitmapData::encodePng() const {
    if (empty()) throw Error::named("ArgumentError", "cannot encode an empty picture as PNG");
    // PNG stores colour that is not multiplied by alpha; converting a copy leaves this picture as
    // it was.
    BitmapData straight = *this;
    straight.unpremultiply();
    std::string out;
    if (!stbi_write_png_to_func(appendBytes, &out, width_, height_, 4, straight.rgba_.data(), width_ * 4))
        throw Error::named("IOError", "PNG encoding failed");
    return out;
}

void BitmapData::writePng(const std::string& path) const {
    // Encoding comes before the open, which truncates, so an encoding error leaves an existing
    // file alone.
    std::string bytes = encodePng();
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw Error::named("IOError", "cannot write PNG file '" + path + "'");
}

}  // namespace platform
