/*
 * Lays a texture's slices out over a display size and draws each as one textured quad. setSize
 * only records the size and marks the layout stale; validate() then runs place() once per axis and
 * pairs target with source rectangles, and both sliceRects() and render() go through it first.
 * Bounds and hit tests use the full size and need no layout. The two subclasses compute edges and
 * stretch flags for the base and check their regions.
 */
#include "platform/ui/SlicedImage.h"

#include <algorithm>

#include "platform/display/Painter.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"

namespace platform {

namespace {

// Runs in the initializer list, so a null texture throws before width_ and height_ are read
// through it.
std::shared_ptr<Texture> need(std::shared_ptr<Texture> t) {
    if (!t) throw Error::named("ArgumentError", "[SlicedImage] a sliced image needs a texture");
    return t;
}

}  // namespace

// texture_ must stay declared before width_ and height_: they read the member, as the parameter
// has already been moved from.
SlicedImage::SlicedImage(std::shared_ptr<Texture> texture, std::vector<double> columns, std::vector<double> rows,
                         std::vector<bool> stretchColumns, std::vector<bool> stretchRows)
    : texture_(need(std::move(texture))), columns_(std::move(columns)), rows_(std::move(rows)),
      stretchColumns_(std::move(stretchColumns)), stretchRows_(std::move(stretchRows)),
      width_(texture_->width()), height_(texture_->height()) {}

void SlicedImage::setSize(double width, double height) {
    width_ = std::max(0.0, width);
    height_ = std::max(0.0, height);
    valid_ = false;
}

// Turns source edges into target edges along one axis; needs at least one edge and a flag per
// part. With edges {0, 10, 30, 40}, the middle part stretching and size 100, fixed is 20 and left
// is 80, giving {0, 10, 90, 100}. At size 10 the fixed parts are halved and left is 0, giving {0,
// 5, 5, 10}.
std::vector<double> SlicedImage::place(const std::vector<double>& edges, const std::vector<bool>& stretch, double size) {
    std::size_t n = edges.size() - 1;
    double fixed = 0, stretchable = 0;
    for (std::size_t i = 0; i < n; ++i) (stretch[i] ? stretchable : fixed) += edges[i + 1] - edges[i];
    std::vector<double> out{0};
    // Too small for the fixed parts: they shrink in proportion and the stretching parts vanish.
    double fixedScale = fixed > size && fixed > 0 ? size / fixed : 1.0;
    double left = std::max(0.0, size - fixed * fixedScale);
    for (std::size_t i = 0; i < n; ++i) {
        double part = edges[i + 1] - edges[i];
        double s = stretch[i] ? (stretchable > 0 ? left * part / stretchable : 0) : part * fixedScale;
        out.push_back(out.back() + s);
    }
    return out;
}

void SlicedImage::validate() {
    if (valid_) return;
    valid_ = true;
    slices_.clear();
    rects_.clear();
    std::vector<double> xs = place(columns_, stretchColumns_, width_), ys = place(rows_, stretchRows_, height_);
    for (std::size_t r = 0; r + 1 < rows_.size(); ++r)
        for (std::size_t c = 0; c + 1 < columns_.size(); ++c) {
            Rectangle target(xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r]);
            Rectangle source(columns_[c], rows_[r], columns_[c + 1] - columns_[c], rows_[r + 1] - rows_[r]);
            if (target.isEmpty() || source.isEmpty()) continue;
            slices_.push_back({target, source});
            rects_.push_back(target);
        }
}

const std::vector<Rectangle>& SlicedImage::sliceRects() {
    validate();
    return rects_;
}

Rectangle SlicedImage::getBounds(const DisplayObject* targetSpace) const {
    return transformedBounds(Rectangle(0, 0, width_, height_), targetSpace);
}

// Hits count anywhere in the set size, transparent parts of the texture included; visibility and
// touchability matter only for touches, the mask for both.
DisplayObject* SlicedImage::hitTest(const Point& localPoint, bool forTouch) {
    if (forTouch && (!visible() || !touchable())) return nullptr;
    if (mask() && !hitTestMask(localPoint)) return nullptr;
    return Rectangle(0, 0, width_, height_).contains(localPoint) ? this : nullptr;
}

void SlicedImage::render(Painter& painter) {
    validate();
    double tw = texture_->width(), th = texture_->height();
    const unsigned colors[4] = {color_, color_, color_, color_};
    const double alphas[4] = {1, 1, 1, 1};
    for (const Slice& s : slices_) {
        const Rectangle& t = s.target;
        const Rectangle& q = s.source;
        Point pos[4] = {{t.x, t.y}, {t.right(), t.y}, {t.x, t.bottom()}, {t.right(), t.bottom()}};
        // Texture points are divided by the texture's size before localToRoot maps them; the
        // corner order must match pos: top left, top right, bottom left, bottom right.
        Point uv[4] = {texture_->localToRoot(q.x / tw, q.y / th), texture_->localToRoot(q.right() / tw, q.y / th),
                       texture_->localToRoot(q.x / tw, q.bottom() / th),
                       texture_->localToRoot(q.right() / tw, q.bottom() / th)};
        painter.batchQuad(pos, uv, colors, alphas, texture_.get(), smoothing_);
    }
}

// The edge lists are computed before the base can reject a null texture, so they must tolerate
// one. The texture is copied rather than moved because the same call still reads it.
Scale9Image::Scale9Image(std::shared_ptr<Texture> texture, const Rectangle& grid)
    : SlicedImage(texture, {0, grid.x, grid.right(), texture ? texture->width() : 0},
                  {0, grid.y, grid.bottom(), texture ? texture->height() : 0}, {false, true, false}, {false, true, false}),
      grid_(grid) {
    if (grid.x < 0 || grid.y < 0 || grid.width < 0 || grid.height < 0 || grid.right() > this->texture()->width() + 1e-9 ||
        grid.bottom() > this->texture()->height() + 1e-9)
        throw Error::named("ArgumentError", "[Scale9Image] the centre rectangle must lie inside the texture");
}

namespace {
std::vector<double> threeEdges(double first, double second, double size) { return {0, first, first + second, size}; }
}  // namespace

// Across the direction there is a single stretching part, so the slices fill the whole other side.
// For a texture 100 wide, first 30 and second 40 give the edges {0, 30, 70, 100}.
Scale3Image::Scale3Image(std::shared_ptr<Texture> texture, double first, double second, Direction direction)
    : SlicedImage(texture,
                  direction == Direction::Horizontal ? threeEdges(first, second, texture ? texture->width() : 0)
                                                     : std::vector<double>{0, texture ? texture->width() : 0},
                  direction == Direction::Vertical ? threeEdges(first, second, texture ? texture->height() : 0)
                                                   : std::vector<double>{0, texture ? texture->height() : 0},
                  direction == Direction::Horizontal ? std::vector<bool>{false, true, false} : std::vector<bool>{true},
                  direction == Direction::Vertical ? std::vector<bool>{false, true, false} : std::vector<bool>{true}) {
    double size = direction == Direction::Horizontal ? this->texture()->width() : this->texture()->height();
    if (first < 0 || second < 0 || first + second > size + 1e-9)
        throw Error::named("ArgumentError", "[Scale3Image] the regions must lie inside the texture");
}

}  // namespace platform
