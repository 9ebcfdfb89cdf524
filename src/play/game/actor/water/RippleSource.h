// RippleSource: the ripple field of the water: two buffers of one cell per pixel that take turns
// as the current state and the target of the next step, and the mapping from world coordinates
// onto the field.
#pragma once

#include <array>
#include <memory>

#include "game/actor/water/RippleFilter.h"
#include "platform/display/Geometry.h"
#include "platform/runtime/CancelToken.h"

namespace platform {
class Image;
class RenderTexture;
}  // namespace platform

namespace rabbit {

class RippleSource {
public:
    // Red 127 (height 0), green 128 (velocity +1/255), blue 127, opaque.
    static constexpr unsigned REST_COLOR = 0x7F807F;

    // The field covers the world rectangle (x, y, width, height) grown by the margins (shares of
    // its width and height on each side), in meshWidth × meshHeight cells. Throws an Error named
    // "GpuError" naming the buffer when a buffer cannot be made.
    RippleSource(double x, double y, double width, double height, int meshWidth, int meshHeight,
                 double horizontalMargin, double verticalMargin);
    ~RippleSource();
    RippleSource(const RippleSource&) = delete;
    RippleSource& operator=(const RippleSource&) = delete;

    // Once per fixed step: after a drawn step the target becomes the current state.
    void update();
    // Once per drawn frame: computes the next state from the current one into the target.
    void draw();
    // Drops and dips centred on a world point, with the ellipse's full size in world units.
    void addDrop(double x, double y, double width, double height);
    void addDip(double x, double y, double width, double height);
    // The world's scroll: the field moves by whole cells and keeps the rest for later.
    void scroll(double scrollX, double scrollY);
    void dispose();

    // The buffer that holds the newest state after draw().
    platform::RenderTexture& targetTexture() const;
    platform::RenderTexture& texture(int index) const;
    // Maps a position across the view (0 to 1) onto field coordinates.
    const platform::Matrix& matrix() const { return matrix_; }
    const platform::Rectangle& bounds() const { return bounds_; }
    RippleFilter& currentFilter() const;
    int currentIndex() const { return currentIndex_; }
    bool isDrawn() const { return isDrawn_; }
    double scrollStepX() const { return scrollStepX_; }
    double scrollStepY() const { return scrollStepY_; }
    double scrollResidueX() const { return scrollResidueX_; }
    double scrollResidueY() const { return scrollResidueY_; }
    int meshWidth() const { return meshWidth_; }
    int meshHeight() const { return meshHeight_; }

private:
    platform::Rectangle bounds_;
    platform::Matrix matrix_;
    int meshWidth_;
    int meshHeight_;
    double scrollStepX_;
    double scrollStepY_;
    double scrollResidueX_ = 0;
    double scrollResidueY_ = 0;
    std::array<std::shared_ptr<platform::RenderTexture>, 2> rippleTextures_;
    std::array<std::shared_ptr<platform::Image>, 2> rippleImages_;
    std::array<std::shared_ptr<RippleFilter>, 2> filters_;
    int currentIndex_ = 0;
    bool isDrawn_ = false;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
