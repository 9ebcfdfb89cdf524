// The curves against the classic formulas written out in their (t, b, c, d) form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/tween/Easing.h"

using platform::Ease;
using platform::Easing;

namespace {

constexpr double PI = std::numbers::pi;

// Reference formulas: t time, b start, c change, d duration.

// An amplitude below the change becomes the change; s is the phase shift.
double elasticShift(double& a, double p, double c) {
    // The amplitude is a reference, so raising it here also changes the factor the caller
    // multiplies by. Without the raise, c / a could exceed 1 and asin would return NaN. With c =
    // 1, an amplitude of 0 or 0.6 becomes 1, and p / 4 is what the general formula gives for
    // asin(1).
    if (!a || a < std::abs(c)) {
        a = c;
        return p / 4;
    }
    // For amplitude 2 and change 1, asin(0.5) is π/6, so the shift is p / 12. That phase makes the
    // wave start at the start value.
    return p / (2 * PI) * std::asin(c / a);
}

// A decaying sine around the target: the factor 2^(-10t) shrinks the swing from the full amplitude
// to about a thousandth of it.
double refElasticOut(double t, double b, double c, double d, double a, double p) {
    if (t == 0) return b;
    // The division happens inside the condition, so from here on t is a fraction of the duration
    // and t * d gives the time back. The end returns early because the decay leaves 2^-10 of the
    // amplitude, not zero.
    if ((t /= d) == 1) return b + c;
    // A period of 0 selects the default, 0.3 of the duration.
    if (!p) p = d * 0.3;
    double s = elasticShift(a, p, c);
    return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * PI) / p) + c + b;
}

double refElasticIn(double t, double b, double c, double d, double a, double p) {
    if (t == 0) return b;
    if ((t /= d) == 1) return b + c;
    if (!p) p = d * 0.3;
    double s = elasticShift(a, p, c);
    // Now t runs from -1 to 0, so 2^(10t) grows from 1/1024 to 1 and the swing builds up towards
    // the end.
    t -= 1;
    return -(a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * PI) / p)) + b;
}

double refElasticInOut(double t, double b, double c, double d, double a, double p) {
    if (t == 0) return b;
    // Dividing by half the duration makes t run from 0 to 2, with the two halves meeting at 1. The
    // end test therefore compares with 2.
    if ((t /= d / 2) == 2) return b + c;
    // The default period is 0.45 of the duration here, half as long again as in the one-way
    // curves.
    if (!p) p = d * (0.3 * 1.5);
    double s = elasticShift(a, p, c);
    if (t < 1) {
        t -= 1;
        return -0.5 * (a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * PI) / p)) + b;
    }
    // The second half mirrors the first: t restarts at 0, the exponent changes sign so the swing
    // dies away, and c moves the centre to the target.
    t -= 1;
    return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * PI) / p) * 0.5 + c + b;
}

// Four parabolas with the same curvature, each shifted to its own lowest point. Because 2.75² =
// 7.5625, the first reaches exactly 1 at t = 1 / 2.75. The second is lowest at 0.75 and half a
// unit of 1 / 2.75 wide to either side, which adds 0.25 and brings it back to 1 at both joins.
double refBounceOut(double t, double b, double c, double d) {
    if ((t /= d) < (1 / 2.75)) return c * (7.5625 * t * t) + b;
    if (t < (2 / 2.75)) {
        t -= (1.5 / 2.75);
        return c * (7.5625 * t * t + .75) + b;
    }
    if (t < (2.5 / 2.75)) {
        t -= (2.25 / 2.75);
        return c * (7.5625 * t * t + .9375) + b;
    }
    t -= (2.625 / 2.75);
    return c * (7.5625 * t * t + .984375) + b;
}

double refBackOut(double t, double b, double c, double d, double s) {
    // Shifting t to -1..0 puts the target at t = 0, where the cubic vanishes. At t = -1 the cubic
    // is -(s + 1) + s = -1, which cancels the + 1 and gives the start.
    t = t / d - 1;
    return c * (t * t * ((s + 1) * t + s) + 1) + b;
}

double refBackInOut(double t, double b, double c, double d, double s) {
    // The in-out form uses a larger overshoot than the one-way curves: 1.70158 becomes about
    // 2.595.
    s *= 1.525;
    // At t = 1 the bracket is (s + 1) - s = 1, so this half ends at c / 2, where the other half
    // begins.
    if ((t /= d / 2) < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}

// One row of the comparison table; the name labels failures through SCOPED_TRACE.
struct Curve {
    std::string name;
    Ease ease;
    std::function<double(double)> reference;  // with b = 0, c = 1, d = 1
};

// Zeros passed to the elastic references select their default amplitude and period. The rows built
// with the ...With factories pass the same explicit parameters to both sides. An overshoot of 0
// reduces back-in to t³, and bounce-in is bounce-out mirrored in time and value.
std::vector<Curve> curves() {
    return {
        {"linear", Easing::linear, [](double t) { return t; }},
        {"sineIn", Easing::sineIn, [](double t) { return -std::cos(t * (PI / 2)) + 1; }},
        {"sineOut", Easing::sineOut, [](double t) { return std::sin(t * (PI / 2)); }},
        {"sineInOut", Easing::sineInOut, [](double t) { return -0.5 * (std::cos(PI * t) - 1); }},
        {"quadIn", Easing::quadIn, [](double t) { return t * t; }},
        {"quadOut", Easing::quadOut, [](double t) { return -t * (t - 2); }},
        {"quadInOut", Easing::quadInOut, [](double t) { return t < 0.5 ? 2 * t * t : -2 * t * t + 4 * t - 1; }},
        {"cubicIn", Easing::cubicIn, [](double t) { return std::pow(t, 3); }},
        {"cubicOut", Easing::cubicOut, [](double t) { return std::pow(t - 1, 3) + 1; }},
        {"cubicInOut", Easing::cubicInOut,
         [](double t) { return t < 0.5 ? 4 * std::pow(t, 3) : 0.5 * (std::pow(2 * t - 2, 3) + 2); }},
        {"quartIn", Easing::quartIn, [](double t) { return std::pow(t, 4); }},
        {"quartOut", Easing::quartOut, [](double t) { return 1 - std::pow(t - 1, 4); }},
        {"quartInOut", Easing::quartInOut,
         [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(t - 1, 4); }},
        {"quintIn", Easing::quintIn, [](double t) { return std::pow(t, 5); }},
        {"quintOut", Easing::quintOut, [](double t) { return std::pow(t - 1, 5) + 1; }},
        {"quintInOut", Easing::quintInOut,
         [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 + 16 * std::pow(t - 1, 5); }},
        {"expoIn", Easing::expoIn, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }},
        {"expoOut", Easing::expoOut, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
        {"expoInOut", Easing::expoInOut,
         [](double t) {
             // Without this the curve would start at 0.5 × 2^-10, about 0.0005, and end as far
             // short of 1.
             if (t == 0 || t == 1) return t;
             return t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, -20 * t + 10);
         }},
        {"circIn", Easing::circIn, [](double t) { return 1 - std::sqrt(1 - t * t); }},
        {"circOut", Easing::circOut, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {"circInOut", Easing::circInOut,
         [](double t) {
             return t < 0.5 ? 0.5 * (1 - std::sqrt(1 - 4 * t * t)) : 0.5 * (std::sqrt(1 - std::pow(2 * t - 2, 2)) + 1);
         }},
        {"backIn", Easing::backIn, [](double t) { return t * t * (2.70158 * t - 1.70158); }},
        {"backOut", Easing::backOut, [](double t) { return refBackOut(t, 0, 1, 1, 1.70158); }},
        {"backInOut", Easing::backInOut, [](double t) { return refBackInOut(t, 0, 1, 1, 1.70158); }},
        {"elasticIn", Easing::elasticIn, [](double t) { return refElasticIn(t, 0, 1, 1, 0, 0); }},
        {"elasticOut", Easing::elasticOut, [](double t) { return refElasticOut(t, 0, 1, 1, 0, 0); }},
        {"elasticInOut", Easing::elasticInOut, [](double t) { return refElasticInOut(t, 0, 1, 1, 0, 0); }},
        {"bounceIn", Easing::bounceIn, [](double t) { return 1 - refBounceOut(1 - t, 0, 1, 1); }},
        {"bounceOut", Easing::bounceOut, [](double t) { return refBounceOut(t, 0, 1, 1); }},
        {"bounceInOut", Easing::bounceInOut,
         [](double t) {
             // Each half squeezes a full bounce into half the time and half the height; both give
             // 0.5 at the middle.
             return t < 0.5 ? (1 - refBounceOut(1 - 2 * t, 0, 1, 1)) * 0.5 : refBounceOut(2 * t - 1, 0, 1, 1) * 0.5 + 0.5;
         }},
        // The game's own parameter sets: the window drop-in, the spawn and the springs.
        {"elasticOut(0, 0.00041999999999999996)", Easing::elasticOutWith(0, 0.00041999999999999996),
         [](double t) { return refElasticOut(t, 0, 1, 1, 0, 0.00041999999999999996); }},
        {"elasticOut(0, 0.0005)", Easing::elasticOutWith(0, 0.0005),
         [](double t) { return refElasticOut(t, 0, 1, 1, 0, 0.0005); }},
        {"elasticOut(2, 0.0002)", Easing::elasticOutWith(2, 0.0002),
         [](double t) { return refElasticOut(t, 0, 1, 1, 2, 0.0002); }},
        {"elasticOut(0.6, 0.0005)", Easing::elasticOutWith(0.6, 0.0005),
         [](double t) { return refElasticOut(t, 0, 1, 1, 0.6, 0.0005); }},
        {"elasticIn(1.5, 0.4)", Easing::elasticInWith(1.5, 0.4), [](double t) { return refElasticIn(t, 0, 1, 1, 1.5, 0.4); }},
        {"elasticInOut(2, 0.5)", Easing::elasticInOutWith(2, 0.5),
         [](double t) { return refElasticInOut(t, 0, 1, 1, 2, 0.5); }},
        {"backOut(3)", Easing::backOutWith(3), [](double t) { return refBackOut(t, 0, 1, 1, 3); }},
        {"backIn(0)", Easing::backInWith(0), [](double t) { return t * t * t; }},
        {"backInOut(1)", Easing::backInOutWith(1), [](double t) { return refBackInOut(t, 0, 1, 1, 1); }},
    };
}

}  // namespace

TEST(Easing, EveryCurveMatchesItsFormulaAndStartsAtZeroAndEndsAtOne) {
    // 1 / 2.75 and 2 / 2.75 are joins between bounce segments, where a wrong comparison or offset
    // would show as a jump. The values 0 and 1 reach the early returns of the elastic references.
    const std::vector<double> samples = {0.0, 0.01, 0.1, 0.25, 1 / 2.75, 0.4, 0.5, 0.6, 2 / 2.75, 0.75, 0.9, 0.99, 1.0};
    for (auto& c : curves()) {
        SCOPED_TRACE(c.name);
        // Rounding may leave an ulp at the ends; tweens land on their targets exactly anyway.
        EXPECT_NEAR(c.ease(0.0), 0.0, 1e-15);
        EXPECT_NEAR(c.ease(1.0), 1.0, 1e-15);
        // A period of 0.0005 multiplies t by about 12566 inside the sine, so small differences in
        // how the phase is computed are magnified before they meet this tolerance.
        for (double t : samples) EXPECT_NEAR(c.ease(t), c.reference(t), 1e-12) << "t = " << t;
    }
}

TEST(Easing, ShapesHaveTheirCharacter) {
    EXPECT_DOUBLE_EQ(Easing::quadOut(0.5), 0.75);
    EXPECT_DOUBLE_EQ(Easing::cubicIn(0.5), 0.125);
    EXPECT_DOUBLE_EQ(Easing::sineInOut(0.5), 0.5);
    // back-out overshoots by about 10% with the standard 1.70158.
    double peak = 0;
    // The crest lies near t = 0.58, and steps of 0.001 come close enough to it for the tolerance
    // below.
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, Easing::backOut(i / 1000.0));
    EXPECT_NEAR(peak, 1.1, 0.001);
    // back-in dips below 0 before rising.
    EXPECT_LT(Easing::backIn(0.2), 0);
    // bounce-out touches 1 at its first landing.
    EXPECT_DOUBLE_EQ(Easing::bounceOut(1 / 2.75), 1.0);
    // An elastic-out with amplitude above 1 swings by that amplitude around the target.
    double maxSwing = 0;
    auto strong = Easing::elasticOutWith(2, 0.3);
    // Starting at 1 skips t = 0, where the value 0 is already a distance of exactly 1. The first
    // crest lies just before t = 0.1, where the envelope 2 × 2^(-10t) is a little above 1; the
    // decay keeps it below the nominal 2.
    for (int i = 1; i < 1000; ++i) maxSwing = std::max(maxSwing, std::abs(strong(i / 1000.0) - 1));
    EXPECT_GT(maxSwing, 1.0);
    EXPECT_LT(maxSwing, 2.0);
}

TEST(Easing, TheWindowPeriodIsTheDoubleJustBelowPointZeroZeroZeroFourTwo) {
    // The literal the drop-in uses is not 0.00042 itself, and the curve must see that exact value.
    EXPECT_EQ(0.00041999999999999996, std::nextafter(0.00042, 0.0));
    EXPECT_NE(0.00041999999999999996, 0.00042);
    auto exact = Easing::elasticOutWith(0, 0.00041999999999999996);
    // The comparison is exact on purpose. A period one double away would move this value by only
    // around 1e-13, which the 1e-12 tolerance of the table test would let through.
    EXPECT_EQ(exact(0.3), refElasticOut(0.3, 0, 1, 1, 0, std::nextafter(0.00042, 0.0)));
}
