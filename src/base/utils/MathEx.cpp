/*
 * Angle, distance and wrapping arithmetic on a 256-unit turn, plus random draws. The geometry
 * depends on its arguments alone, while random() and what builds on it share the RandomState of
 * the current application context.
 */
#include "utils/MathEx.h"

#include <algorithm>
#include <random>

#include "core/ApplicationContext.h"
#include "utils/numberText.h"

namespace rabbit {

namespace {

// The run's source: the one set, else the run's own generator.
struct RandomState {
    MathEx::RandomSource source;
    std::mt19937_64 engine{std::random_device{}()};
};

RandomState& state() { return ApplicationContext::current().state<RandomState>(); }

double defaultRandom(RandomState& s) {
    // 53 random bits give every double of [0, 1) that a uniform draw can hit, never 1.
    return static_cast<double>(s.engine() >> 11) * 0x1.0p-53;
}

}  // namespace

void MathEx::setRandomSource(RandomSource s) { state().source = std::move(s); }

double MathEx::random() {
    auto& s = state();
    return s.source ? s.source() : defaultRandom(s);
}

double MathEx::angle(double x1, double y1, double x2, double y2, int divide) {
    double a = std::atan2(y2 - y1, x2 - x1) * DIV / PI;
    if (divide != 0) {
        double step = 2 * DIV / divide;
        // With divide 8 the step is 32: 40 snaps to 32, 48 to 64 and -48 to -32.
        a = std::floor(a / step + 0.5) * step;
    }
    return a;
}

double MathEx::deltaAngle(double dir1, double dir2) {
    double a = normalizeAngle(dir1);
    double b = normalizeAngle(dir2);
    // Both angles carry the same half-turn shift, which cancels in the subtraction. For 120 and
    // -120, a is 248 and b is 8; a drops to -8 and the result is -16.
    if (b - DIV > a) a += 2 * DIV;
    if (b + DIV < a) a -= 2 * DIV;
    return a - b;
}

double MathEx::pointRectDistance(double px, double py, double x, double y, double width, double height) {
    double left = x, right = x + width, top = y, bottom = y + height;
    if (left <= px && px <= right) {
        if (py < top) return top - py;
        if (py > bottom) return py - bottom;
        return 0;
    }
    if (top <= py && py <= bottom) return px < left ? left - px : px - right;
    // Only points diagonal to the rectangle get here, so the nearest point is a corner.
    return std::min({distance(px, py, left, top), distance(px, py, right, top), distance(px, py, right, bottom),
                     distance(px, py, left, bottom)});
}

double MathEx::clamp(double value, double min, double max) { return std::max(min, std::min(value, max)); }

double MathEx::repeat(double value, double length) {
    double r = std::fmod(value, length);
    // fmod keeps the sign of value: -10 with length 256 gives 246.
    return value >= 0 ? r : length + r;
}

int MathEx::rand_int(int min, int max) {
    // The cast to double keeps max - min from overflowing int.
    return static_cast<int>(std::floor(random() * (static_cast<double>(max) - min + 1) + min));
}

std::string MathEx::zeroPadding(double num, int digit) {
    std::string t = numberText(num);
    if (static_cast<int>(t.size()) <= digit) return std::string(digit - t.size(), '0') + t;
    // 1234 in 3 digits gives 999.
    return numberText(std::pow(10.0, digit) - 1);
}

}  // namespace rabbit
