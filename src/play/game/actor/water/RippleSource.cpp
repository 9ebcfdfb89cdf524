/*
 * Advances the ripple field on the GPU by rendering one buffer through a filter into the other,
 * then swapping their roles. Drops, dips and scroll gather in the current buffer's filter, draw()
 * applies them in one step, and update() swaps and empties the filter that takes over. Input
 * therefore belongs between update() and draw(): what arrives after draw() sits in the filter just
 * used and is emptied before that filter's next turn.
 */
#include "game/actor/water/RippleSource.h"

#include <cmath>
#include <string>

#include "platform/display/Image.h"
#include "platform/display/RenderTexture.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Error.h"

namespace rabbit {

namespace {

// Throws on failure with the buffer's index and size in the message, so a half-built RippleSource
// never gets out.
std::shared_ptr<platform::RenderTexture> makeBuffer(int index, int width, int height) {
    const std::string name = "ripple buffer " + std::to_string(index) + " (" + std::to_string(width) + " x " +
                             std::to_string(height) + " RGBA8)";
    auto* gpu = platform::GpuContext::current();
    if (!gpu || !gpu->available())
        throw platform::Error::named("GpuError", "[RippleSource] cannot make the " + name + ": no GPU context");
    try {
        // Each step overwrites the whole buffer, so it need not keep what it held.
        auto texture = std::make_shared<platform::RenderTexture>(width, height, false);
        texture->clear(RippleSource::REST_COLOR, 1);
        return texture;
    } catch (const std::exception& e) {
        throw platform::Error::named("GpuError", "[RippleSource] cannot make the " + name + ": " + e.what());
    }
}

}  // namespace

RippleSource::RippleSource(double x, double y, double width, double height, int meshWidth, int meshHeight,
                           double horizontalMargin, double verticalMargin)
    : bounds_(x - width * horizontalMargin, y - height * verticalMargin, width * (1 + 2 * horizontalMargin),
              height * (1 + 2 * verticalMargin)),
      meshWidth_(meshWidth), meshHeight_(meshHeight), scrollStepX_(bounds_.width / meshWidth),
      scrollStepY_(bounds_.height / meshHeight) {
    // The offset is already in field units, so it comes after the scaling. With margins of 0.25
    // the scale is 1 / 1.5 and the offset 0.25 / 1.5, so the view's 0 to 1 lands on about 0.167 to
    // 0.833.
    matrix_.scale(width / bounds_.width, height / bounds_.height);
    matrix_.translate(horizontalMargin / (1 + 2 * horizontalMargin), verticalMargin / (1 + 2 * verticalMargin));
    const double aspectRatio = bounds_.height / bounds_.width;
    const double cellRatio = double(meshHeight) / double(meshWidth);
    // Each buffer has its own filter, because a filter holds the pits and shift of the step that
    // reads that buffer.
    for (int i = 0; i < 2; ++i) {
        rippleTextures_[static_cast<std::size_t>(i)] = makeBuffer(i, meshWidth, meshHeight);
        auto image = std::make_shared<platform::Image>(rippleTextures_[static_cast<std::size_t>(i)]);
        auto filter = std::make_shared<RippleFilter>(aspectRatio, cellRatio);
        image->setFilter(filter);
        rippleImages_[static_cast<std::size_t>(i)] = image;
        filters_[static_cast<std::size_t>(i)] = filter;
    }
    // A new context leaves the buffers empty, which would read as the deepest trough: the
    // field starts again at rest.
    platform::GpuContext::current()->addEventListener(platform::GpuContext::CONTEXT_CREATED, lifetime_.token(),
                                                      [this](platform::Event&) {
                                                          for (auto& texture : rippleTextures_)
                                                              if (texture) texture->clear(REST_COLOR, 1);
                                                      });
}

RippleSource::~RippleSource() { dispose(); }

platform::RenderTexture& RippleSource::texture(int index) const { return *rippleTextures_.at(static_cast<std::size_t>(index)); }
platform::RenderTexture& RippleSource::targetTexture() const { return texture((currentIndex_ + 1) % 2); }
RippleFilter& RippleSource::currentFilter() const { return *filters_[static_cast<std::size_t>(currentIndex_)]; }

void RippleSource::update() {
    // Without a draw since the last swap the target holds no new state; staying put also lets pits
    // and shift of several fixed steps add up for the next draw.
    if (!isDrawn_) return;
    currentIndex_ = (currentIndex_ + 1) % 2;
    currentFilter().update();
    isDrawn_ = false;
}

void RippleSource::draw() {
    if (!rippleImages_[0]) return;
    // Source and target must differ, since a shader cannot reliably read the texture it is
    // rendering into.
    targetTexture().draw(*rippleImages_[static_cast<std::size_t>(currentIndex_)]);
    isDrawn_ = true;
}

// Positions are taken relative to the grown bounds, sizes are only scaled: with bounds from -100
// and 600 wide, x = 200 becomes 0.5 and a width of 60 becomes 0.1.
void RippleSource::addDrop(double x, double y, double width, double height) {
    currentFilter().addDrop((x - bounds_.x) / bounds_.width, (y - bounds_.y) / bounds_.height, width / bounds_.width,
                            height / bounds_.height);
}

void RippleSource::addDip(double x, double y, double width, double height) {
    currentFilter().addDip((x - bounds_.x) / bounds_.width, (y - bounds_.y) / bounds_.height, width / bounds_.width,
                           height / bounds_.height);
}

void RippleSource::scroll(double scrollX, double scrollY) {
    // The shader reads whole cells, so a fraction of one would be lost. With a step of 1.5, a
    // scroll of 4 shifts by 3 and keeps 1; a further 1 makes 2, shifts by 1.5 and keeps 0.5. fmod
    // keeps the sign, so scrolling back works alike.
    const double totalX = scrollX + scrollResidueX_;
    scrollResidueX_ = std::fmod(totalX, scrollStepX_);
    const double totalY = scrollY + scrollResidueY_;
    scrollResidueY_ = std::fmod(totalY, scrollStepY_);
    currentFilter().scroll((totalX - scrollResidueX_) / bounds_.width, (totalY - scrollResidueY_) / bounds_.height);
}

void RippleSource::dispose() {
    // Ended first, as the context listener captures this and is tied to this lifetime.
    lifetime_.end();
    for (auto& image : rippleImages_)
        if (image) {
            image->setFilter(nullptr);
            image->dispose();
            image.reset();
        }
    for (auto& filter : filters_)
        if (filter) filter->dispose();
    for (auto& texture : rippleTextures_)
        if (texture) {
            texture->dispose();
            texture.reset();
        }
}

}  // namespace rabbit
