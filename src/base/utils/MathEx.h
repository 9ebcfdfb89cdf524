// MathEx: the game's angle convention (256 units to a turn, DIV = 128 to a half turn) and small
// pure helpers: direction vectors, angle differences, distances, clamping, wrapping, random.
//
// Random numbers come from one replaceable source of uniform reals in [0, 1), so that tests
// (and recorded runs) can make every random choice of the game deterministic. The source is the
// run's (kept by the application context): a new run draws from the default generator again.
#pragma once

#include <cmath>
#include <functional>
#include <string>

namespace rabbit {

class MathEx {
public:
    static constexpr double DIV = 128;
    static constexpr double PI = 3.141592653589793;

    // Uniform reals in [0, 1).
    using RandomSource = std::function<double()>;
    // Replaces the current run's source; an empty function restores the default generator.
    static void setRandomSource(RandomSource source);
    static double random();

    static double vx(double dir, double speed) { return std::cos(PI / DIV * dir) * speed; }
    static double vy(double dir, double speed) { return std::sin(PI / DIV * dir) * speed; }
    // Direction from (x1, y1) to (x2, y2) in (-128, 128]; with divide != 0 snapped to the nearest
    // multiple of 256 / divide, halves going up.
    static double angle(double x1, double y1, double x2, double y2, int divide = 0);
    // dir1 - dir2 brought into [-128, 128].
    static double deltaAngle(double dir1, double dir2);
    // The angle turned by half a turn and wrapped: repeat(dir - 128, 256).
    static double normalizeAngle(double dir) { return repeat(dir - DIV, 2 * DIV); }
    static double distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
    // Distance from a point to the nearest point of a rectangle (0 inside or on its edge). Works
    // with any point type with x, y and any rectangle type with x, y, width, height.
    template <class P, class R> static double distanceBetweenPointAndRectangle(const P& point, const R& rect) {
        return pointRectDistance(point.x, point.y, rect.x, rect.y, rect.width, rect.height);
    }
    static double pointRectDistance(double px, double py, double x, double y, double width, double height);
    // max(min, min(value, max)): min wins when min > max.
    static double clamp(double value, double min, double max);
    // value wrapped into [0, length]; length itself only for a negative whole multiple of length.
    static double repeat(double value, double length);
    static double rand(double min, double max) { return min + random() * (max - min); }
    // Whole number in [min, max], both ends included.
    static int rand_int(int min, int max);
    // num's text with zeros in front up to digit characters; digit nines when it is longer.
    static std::string zeroPadding(double num, int digit);
};

}  // namespace rabbit
