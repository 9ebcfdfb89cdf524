// WaveSource: one drifting noise pattern of the water: a seamless 512 × 512 noise texture with
// independent red and green channels, and two wrapped offsets into it, one moving the picture
// (the distortion) and one placing the white highlights.
#pragma once

#include <memory>
#include <optional>

#include "platform/display/Geometry.h"
#include "platform/gpu/BitmapData.h"

namespace platform {
class ConcreteTexture;
class Texture;
}  // namespace platform

namespace rabbit {

class ScrollImage;

class WaveSource {
public:
    static constexpr int TEXTURE_WIDTH = 512;
    static constexpr int TEXTURE_HEIGHT = 512;
    // One noise texel covers one pixel of the half-resolution surface.
    static constexpr double RESOLUTION = 0.5;

    struct Settings {
        // The pattern's motion on screen, world units per fixed step.
        double vx = 0, vy = 0;
        // Noise features, in texels across and along.
        double baseX = 96, baseY = 12;
        // The highlight pattern's drift per step as a share of the distortion's.
        double highlightDrift = 1;
        // Keep the noise picture, so that a new GPU context gets the texture back from it; without
        // it the picture is made again from the same seed. Only where the context can be lost
        // (GpuContext::contextLossPossible): elsewhere the picture would never be used again.
        bool keepBase = true;
    };

    // Draws its own seed from the game's random source. Throws an Error named "GpuError" naming
    // the texture when the texture cannot be made.
    WaveSource(int index, const Settings& settings);
    // A source of a noise picture of the caller's (512 × 512), kept as its base (no seed makes it
    // again).
    WaveSource(int index, const Settings& settings, platform::BitmapData picture);
    ~WaveSource();
    WaveSource(const WaveSource&) = delete;
    WaveSource& operator=(const WaveSource&) = delete;

    // Once per fixed step: both patterns drift by the motion.
    void update();
    // The highlight pattern follows the world's scroll exactly (world units).
    void scrollHighlight(double scrollX, double scrollY);
    void dispose();

    const std::shared_ptr<platform::Texture>& texture() const { return texture_; }
    ScrollImage& image() const { return *image_; }
    ScrollImage& highlightImage() const { return *highlightImage_; }
    // Stored negated: a pattern moving by a vector shifts its texture offset by minus that vector.
    const platform::Point& velocity() const { return velocity_; }
    const std::optional<platform::BitmapData>& base() const { return base_; }
    int seed() const { return seed_; }

    // The noise picture of a seed, as the source makes it.
    static platform::BitmapData noise(const Settings& settings, int seed);

private:
    // ownPicture: the caller's picture, kept whatever the context, as no seed makes it again.
    void make(int index, platform::BitmapData picture, bool ownPicture);

    Settings settings_;
    int seed_;
    platform::Point velocity_;
    std::optional<platform::BitmapData> base_;
    std::shared_ptr<platform::Texture> texture_;
    std::shared_ptr<ScrollImage> image_;
    std::shared_ptr<ScrollImage> highlightImage_;
};

}  // namespace rabbit
