// Point, Rectangle and Matrix (2D affine): the geometry of the display tree.
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;
    Point() = default;
    Point(double px, double py) : x(px), y(py) {}
    double length() const { return std::sqrt(x * x + y * y); }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
};

struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    Rectangle() = default;
    Rectangle(double rx, double ry, double w, double h) : x(rx), y(ry), width(w), height(h) {}

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // Edges included on the left and top, excluded on the right and bottom.
    bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool contains(const Point& p) const { return contains(p.x, p.y); }
    // Strict comparisons, so rectangles that merely touch do not intersect: spans 0 to 10 and 10
    // to 20 fail at 10 < 10.
    bool intersects(const Rectangle& o) const {
        return o.x < right() && o.right() > x && o.y < bottom() && o.bottom() > y;
    }
    Rectangle intersection(const Rectangle& o) const {
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        // Without overlap the result is the default rectangle, so the position is lost as well as
        // the size. With overlap, (0, 0, 10, 10) and (6, 4, 10, 10) give (6, 4, 4, 6).
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    // Empty rectangles are not skipped: a default one united with (5, 5, 2, 2) gives (0, 0, 7, 7),
    // so a running union must start from a real rectangle.
    Rectangle united(const Rectangle& o) const {
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
    bool operator==(const Rectangle& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Matrix() = default;
    Matrix(double ma, double mb, double mc, double md, double mtx, double mty)
        : a(ma), b(mb), c(mc), d(md), tx(mtx), ty(mty) {}

    void identity() { *this = Matrix(); }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    // This transform followed by m.
    void concat(const Matrix& m) {
        *this = Matrix(a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
                       tx * m.a + ty * m.c + m.tx, tx * m.b + ty * m.d + m.ty);
    }
    // m followed by this transform.
    void prepend(const Matrix& m) {
        // concat applies its receiver first, so the product is built on a copy of m with this
        // transform as the later step.
        Matrix r = m;
        r.concat(*this);
        *this = r;
    }
    // Added after the linear part, so the offset itself is not scaled: scale by 2, then translate
    // by 3 gives 2x + 3. The other order gives 2x + 6, because scale() also multiplies tx and ty.
    void translate(double dx, double dy) {
        tx += dx;
        ty += dy;
    }
    void scale(double sx, double sy) { concat(Matrix(sx, 0, 0, sy, 0, 0)); }
    // A positive angle turns the x axis towards the y axis: a quarter turn takes (1, 0) to (0, 1).
    void rotate(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        concat(Matrix(cs, sn, -sn, cs, 0, 0));
    }
    // Skews the x axis by skewY and the y axis by skewX (radians), after this transform.
    void skew(double skewX, double skewY) {
        double sx = std::sin(skewX), cx = std::cos(skewX), sy = std::sin(skewY), cy = std::cos(skewY);
        *this = Matrix(a * cy - b * sx, a * sy + b * cx, c * cy - d * sx, c * sy + d * cx, tx * cy - ty * sx,
                       tx * sy + ty * cx);
    }
    void invert() {
        double det = a * d - b * c;
        // A zero determinant has no inverse; the result then sends each point to (-tx, -ty)
        // instead of dividing by zero.
        if (det == 0) {
            *this = Matrix(0, 0, 0, 0, -tx, -ty);
            return;
        }
        // The translation is undone through the inverted linear part: a = 2, d = 4, tx = 10, ty =
        // 8 gives 0.5, 0.25, -5, -2, so x = 1 goes to 12 and back to 1.
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        *this = Matrix(ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty));
    }
    Matrix inverted() const {
        Matrix m = *this;
        m.invert();
        return m;
    }
    Point transformPoint(double px, double py) const { return {a * px + c * py + tx, b * px + d * py + ty}; }
    Point transformPoint(const Point& p) const { return transformPoint(p.x, p.y); }
    // Leaves out tx and ty: it is for differences between points, which a translation does not
    // change.
    Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // The bounds of a rectangle after the transform.
    Rectangle transformRect(const Rectangle& r) const {
        Point p[4] = {transformPoint(r.x, r.y), transformPoint(r.right(), r.y), transformPoint(r.x, r.bottom()),
                      transformPoint(r.right(), r.bottom())};
        // Starting from a corner, not from zero, keeps the origin out of the bounds. Minima and
        // maxima over the corners also hold under rotation and mirroring: a quarter turn makes (0,
        // 0, 4, 2) into (-2, 0, 2, 4).
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x);
            t = std::min(t, q.y);
            rr = std::max(rr, q.x);
            bb = std::max(bb, q.y);
        }
        return {l, t, rr - l, bb - t};
    }
};

// A 32-bit colour as 0xRRGGBB helpers.
namespace Color {
inline double red(unsigned rgb) { return ((rgb >> 16) & 0xFF) / 255.0; }
inline double green(unsigned rgb) { return ((rgb >> 8) & 0xFF) / 255.0; }
inline double blue(unsigned rgb) { return (rgb & 0xFF) / 255.0; }
constexpr unsigned WHITE = 0xFFFFFF;
constexpr unsigned BLACK = 0x000000;
}  // namespace Color

}  // namespace platform
