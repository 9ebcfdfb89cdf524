// TimelineMatrix and TimelineRect: the 2D affine transforms and rectangles of timeline parts
// (x' = a·x + c·y + tx, y' = b·x + d·y + ty; y grows downwards).
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

struct TimelineRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    TimelineRect united(const TimelineRect& o) const {
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(x + width, o.x + o.width), b = std::max(y + height, o.y + o.height);
        return {l, t, r - l, b - t};
    }
    bool operator==(const TimelineRect&) const = default;
};

struct TimelineMatrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scale, then rotation (degrees, clockwise on screen), then translation.
    static TimelineMatrix compose(double x, double y, double scaleX, double scaleY, double rotationDegrees) {
        double r = rotationDegrees * std::numbers::pi / 180.0;
        double cs = std::cos(r), sn = std::sin(r);
        return {cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
    }
    // This transform, then m.
    TimelineMatrix then(const TimelineMatrix& m) const {
        return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
                tx * m.a + ty * m.c + m.tx, tx * m.b + ty * m.d + m.ty};
    }
    void apply(double px, double py, double& ox, double& oy) const {
        ox = a * px + c * py + tx;
        oy = b * px + d * py + ty;
    }
    // The bounds of a transformed rectangle.
    TimelineRect transform(const TimelineRect& r) const {
        double xs[4], ys[4];
        apply(r.x, r.y, xs[0], ys[0]);
        apply(r.x + r.width, r.y, xs[1], ys[1]);
        apply(r.x, r.y + r.height, xs[2], ys[2]);
        apply(r.x + r.width, r.y + r.height, xs[3], ys[3]);
        double l = *std::min_element(xs, xs + 4), t = *std::min_element(ys, ys + 4);
        return {l, t, *std::max_element(xs, xs + 4) - l, *std::max_element(ys, ys + 4) - t};
    }
};

}  // namespace platform
