/*
 * Makes one noise texture and moves two independent offsets over it, so distortion and highlight
 * share the same pixels. Both constructors end in make(), which needs a working GPU context and
 * prepares the texture's restoration after a context loss. From then on update() applies the drift
 * to both offsets, while scrollHighlight() moves only the highlight.
 */
#include "game/actor/water/WaveSource.h"

#include <string>

#include "display/ScrollImage.h"
#include "platform/display/Texture.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Error.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

constexpr unsigned RED_AND_GREEN = 1 | 2;
constexpr int SEED_RANGE = 10000;

}  // namespace

// Runs at construction and again on a restore without a kept picture, so the result must depend on
// nothing but the settings and the seed.
platform::BitmapData WaveSource::noise(const Settings& settings, int seed) {
    platform::BitmapData picture(TEXTURE_WIDTH, TEXTURE_HEIGHT, 0xFF000000);
    picture.perlinNoise(settings.baseX, settings.baseY, 1, seed, true, true, RED_AND_GREEN, false);
    return picture;
}

WaveSource::WaveSource(int index, const Settings& settings)
    : settings_(settings), seed_(static_cast<int>(MathEx::random() * SEED_RANGE)), velocity_(-settings.vx, -settings.vy) {
    make(index, noise(settings_, seed_), false);
}

// The seed of 0 does not describe this picture; a restore uses the kept base instead.
WaveSource::WaveSource(int index, const Settings& settings, platform::BitmapData picture)
    : settings_(settings), seed_(0), velocity_(-settings.vx, -settings.vy) {
    make(index, std::move(picture), true);
}

void WaveSource::make(int index, platform::BitmapData picture, bool ownPicture) {
    const std::string name = "noise texture " + std::to_string(index) + " (" + std::to_string(TEXTURE_WIDTH) + " x " +
                             std::to_string(TEXTURE_HEIGHT) + " RGBA8)";
    auto* gpu = platform::GpuContext::current();
    if (!gpu || !gpu->available())
        throw platform::Error::named("GpuError", "[WaveSource] cannot make the " + name + ": no GPU context");
    platform::TextureOptions options;
    options.repeat = true;
    options.keepDataForRestore = false;
    try {
        texture_ = platform::Texture::fromBitmapData(picture, options);
    } catch (const std::exception& e) {
        throw platform::Error::named("GpuError", "[WaveSource] cannot make the " + name + ": " + e.what());
    }
    // The picture is moved only after the texture has been made from it.
    if (ownPicture || (settings_.keepBase && gpu->contextLossPossible())) base_ = std::move(picture);
    // A new context has lost the texture's pixels: they come back from the kept picture, or from
    // the seed.
    if (auto* root = texture_->root())
        root->onRestore = [this](platform::ConcreteTexture& t) { t.uploadBitmapData(base_ ? *base_ : noise(settings_, seed_)); };
    image_ = std::make_shared<ScrollImage>(texture_, TEXTURE_WIDTH, TEXTURE_HEIGHT);
    highlightImage_ = std::make_shared<ScrollImage>(texture_, TEXTURE_WIDTH, TEXTURE_HEIGHT);
}

WaveSource::~WaveSource() { dispose(); }

void WaveSource::update() {
    // Converts world units to shares of the texture: 0.5 / 512 is 1/1024, so a vx of 2 shifts the
    // offset by -1/512, one texel.
    const double k = RESOLUTION / TEXTURE_WIDTH;
    image_->scroll(k * velocity_.x, k * velocity_.y);
    highlightImage_->scroll(k * velocity_.x * settings_.highlightDrift, k * velocity_.y * settings_.highlightDrift);
}

void WaveSource::scrollHighlight(double scrollX, double scrollY) {
    const double k = RESOLUTION / TEXTURE_WIDTH;
    highlightImage_->scroll(k * scrollX, k * scrollY);
}

void WaveSource::dispose() {
    if (image_) image_->dispose();
    if (highlightImage_) highlightImage_->dispose();
    if (texture_) {
        // The callback holds this object's address, and the shared texture may outlive it, so it
        // is cleared before the texture is let go.
        if (auto* root = texture_->root()) root->onRestore = nullptr;
        texture_->dispose();
    }
    // The images and the texture stay set, so the destructor calls their dispose() again after an
    // explicit dispose().
    base_.reset();
}

}  // namespace rabbit
