// Rect: an axis-aligned rectangle of the play (top-left corner, width, height; y grows down).
#pragma once

#include <algorithm>
#include <limits>

namespace rabbit {

struct Rect {
    // Stands for "every x": wide enough for any play, small enough that sums never overflow.
    static constexpr double UNBOUNDED = std::numeric_limits<double>::max() / 8;

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double left() const { return x; }
    double right() const { return x + width; }
    double top() const { return y; }
    double bottom() const { return y + height; }

    // Empty when either side is 0 or less (or not a number).
    bool isEmpty() const { return !(width > 0) || !(height > 0); }

    // The smallest rectangle holding both; an empty one contributes nothing.
    Rect united(const Rect& other) const {
        if (other.isEmpty()) return *this;
        if (isEmpty()) return other;
        double l = std::min(left(), other.left());
        double t = std::min(top(), other.top());
        double r = std::max(right(), other.right());
        double b = std::max(bottom(), other.bottom());
        return Rect{l, t, r - l, b - t};
    }

    void translate(double dx, double dy) {
        x += dx;
        y += dy;
    }

    // Moves the top edge by dy (negative raises it) keeping the bottom where it is.
    void moveTop(double dy) {
        y += dy;
        height -= dy;
    }

    bool intersects(const Rect& other) const {
        return left() < other.right() && other.left() < right() && top() < other.bottom() &&
               other.top() < bottom();
    }
};

}  // namespace rabbit
