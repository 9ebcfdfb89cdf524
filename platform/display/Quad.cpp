/*
 * Keeps four corners with their colours, alphas and texture coordinates, and hands them to the
 * painter as one batched quad. Changes to the texture or its coordinates only mark the root
 * coordinates stale; they are mapped again when next read. Bounds and hit tests work from the
 * corner positions, so they follow any deformed shape.
 */
#include "platform/display/Quad.h"

#include <algorithm>

#include "platform/display/Painter.h"
#include "platform/display/Texture.h"

namespace platform {

Quad::Quad(double width, double height, unsigned color) {
    colors_.fill(color);
    setSize(width, height);
}

void Quad::setColor(unsigned rgb) { colors_.fill(rgb); }

void Quad::setSize(double width, double height) {
    positions_ = {Point{0, 0}, Point{width, 0}, Point{0, height}, Point{width, height}};
}

void Quad::setTexture(std::shared_ptr<Texture> texture) {
    texture_ = std::move(texture);
    rootUvValid_ = false;
}

// Only the low two bits of the vertex number count, so 5 means vertex 1.
void Quad::setTexCoords(int vertex, double u, double v) {
    texCoords_[static_cast<std::size_t>(vertex & 3)] = {u, v};
    rootUvValid_ = false;
}

// Only setTexture() and setTexCoords() clear the cache, so subclasses should change those values
// through them, not through the protected fields.
const std::array<Point, 4>& Quad::rootTexCoords() const {
    if (!rootUvValid_) {
        if (texture_)
            for (std::size_t i = 0; i < 4; ++i) rootUv_[i] = texture_->localToRoot(texCoords_[i].x, texCoords_[i].y);
        else
            rootUv_ = texCoords_;
        rootUvValid_ = true;
    }
    return rootUv_;
}

// Transforms every corner before taking the extremes, since rotation can make any of them the
// outermost.
Rectangle Quad::getBounds(const DisplayObject* targetSpace) const {
    Matrix m = getTransformationMatrix(targetSpace);
    Point p = m.transformPoint(positions_[0]);
    double l = p.x, t = p.y, r = p.x, b = p.y;
    for (std::size_t i = 1; i < 4; ++i) {
        p = m.transformPoint(positions_[i]);
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    return {l, t, r - l, b - t};
}

DisplayObject* Quad::hitTest(const Point& localPoint, bool forTouch) {
    if (forTouch && (!visible() || !touchable())) return nullptr;
    if (mask() && !hitTestMask(localPoint)) return nullptr;
    // Inside the two triangles (0, 1, 2) and (1, 3, 2): exact for any four-cornered shape.
    auto inside = [&](const Point& a, const Point& b, const Point& c) {
        auto cross = [](const Point& o, const Point& p, const Point& q) {
            return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
        };
        double d1 = cross(a, b, localPoint), d2 = cross(b, c, localPoint), d3 = cross(c, a, localPoint);
        // A point is outside when the cross products have mixed signs, so winding does not matter
        // and edges (zero) count as inside. For (0,0), (10,0), (0,10), point (2,2) gives 20, 60,
        // 20, but (8,8) gives 80, -60, 80.
        bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        return !(neg && pos);
    };
    const auto& q = positions_;
    // With all four sides parallel to the axes, the bounding box is the shape itself.
    if (q[0].x == q[2].x && q[0].y == q[1].y && q[1].x == q[3].x && q[2].y == q[3].y)
        return getBounds(this).contains(localPoint) ? this : nullptr;
    return inside(q[0], q[1], q[2]) || inside(q[1], q[3], q[2]) ? this : nullptr;
}

void Quad::render(Painter& painter) {
    painter.batchQuad(positions_.data(), rootTexCoords().data(), colors_.data(), alphas_.data(), texture_.get(),
                      smoothing_);
}

}  // namespace platform
