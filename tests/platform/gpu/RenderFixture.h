// A small headless frame with one display tree, and helpers to build pictures and compare pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/display/DisplayTree.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Texture.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "support/gpu/LosableContext.h"

namespace rendertest {

struct Rgb {
    int r, g, b;
};

inline Rgb rgbOf(std::uint32_t argb) { return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)}; }
inline Rgb rgbOf(unsigned rgb, int) { return {int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)}; }

inline ::testing::AssertionResult near(const Rgb& got, const Rgb& want, int tolerance = 2) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

class RenderFixture : public ::testing::Test {
public:
    static constexpr int W = 96;
    static constexpr int H = 96;

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    // Tests here make the context anew: loaded textures keep their pixels.
    std::unique_ptr<platform::GpuContext> gpu = testsupport::losableContext(W, H);
    std::shared_ptr<platform::Sprite> root = std::make_shared<platform::Sprite>();
    platform::DisplayTree tree{gpu.get(), root, platform::Rectangle(0, 0, W, H)};

    RenderFixture() { tree.start(); }

    // Clears the back buffer to a colour, draws one frame of the tree and reads it back.
    platform::BitmapData frame(unsigned clearRgb = 0x000000) {
        gpu->clear(float(((clearRgb >> 16) & 0xFF) / 255.0), float(((clearRgb >> 8) & 0xFF) / 255.0),
                   float((clearRgb & 0xFF) / 255.0), 1.0f);
        tree.nextFrame();
        return gpu->readBackBuffer();
    }

    static Rgb at(const platform::BitmapData& b, int x, int y) { return rgbOf(b.getPixel32(x, y)); }

    // An opaque texture filled by a function of the pixel.
    template <class F> static std::shared_ptr<platform::Texture> picture(int w, int h, F argbAt,
                                                                       platform::TextureOptions o = {}) {
        platform::BitmapData b(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.setPixel32(x, y, argbAt(x, y));
        return platform::Texture::fromBitmapData(b, o);
    }
};

}  // namespace rendertest
