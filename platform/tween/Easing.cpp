/*
 * Evaluates each easing curve as a closed formula on the progress t, with no state between calls.
 * Apart from the sine one, the in-out curves double t and join a half-size in curve to a half-size
 * out curve at t = 0.5. The back and elastic families share helpers in the unnamed namespace: the
 * plain functions pass default parameters, while the With functions capture the caller's in a
 * closure.
 */
#include "platform/tween/Easing.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {
constexpr double PI = std::numbers::pi;

// Amplitude below 1 means "no larger than the change"; the phase shift s puts the curve's
// start (or end) exactly on 0 (or 1).
void elasticShape(double& amplitude, double& period, double& shift, double defaultPeriod) {
    if (period == 0) period = defaultPeriod;
    if (amplitude < 1) {
        amplitude = 1;
        shift = period / 4;
    } else {
        // With amplitude 2 and period 0.3, asin(0.5) is pi / 6 and shift is 0.025; the out curve
        // then starts at 2 * sin(-pi / 6) + 1 = 0.
        shift = period / (2 * PI) * std::asin(1 / amplitude);
    }
}

// The bracket is negative while t < s / (s + 1), which makes the dip below 0: with s = 1.70158, t
// = 0.5 gives about -0.088.
double backInCurve(double t, double s) { return t * t * ((s + 1) * t - s); }

double backOutCurve(double t, double s) {
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

double backInOutCurve(double t, double s) {
    s *= Easing::BACK_IN_OUT_SCALE;
    t *= 2;
    if (t < 1) return 0.5 * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5 * (t * t * ((s + 1) * t + s) + 2);
}

double elasticInCurve(double t, double a, double p) {
    // At t = 0 the power is still 2^-10, so without this test the curve would start slightly off
    // 0.
    if (t == 0) return 0;
    if (t == 1) return 1;
    double s = 0;
    elasticShape(a, p, s, Easing::ELASTIC_PERIOD);
    t -= 1;
    return -(a * std::pow(2, 10 * t) * std::sin((t - s) * (2 * PI) / p));
}

double elasticOutCurve(double t, double a, double p) {
    if (t == 0) return 0;
    if (t == 1) return 1;
    double s = 0;
    elasticShape(a, p, s, Easing::ELASTIC_PERIOD);
    return a * std::pow(2, -10 * t) * std::sin((t - s) * (2 * PI) / p) + 1;
}

// The period applies to the doubled t. Both halves come to 0.5 where they meet, at t = 0.5.
double elasticInOutCurve(double t, double a, double p) {
    if (t == 0) return 0;
    if (t == 1) return 1;
    double s = 0;
    elasticShape(a, p, s, Easing::ELASTIC_IN_OUT_PERIOD);
    t *= 2;
    if (t < 1) {
        t -= 1;
        return -0.5 * (a * std::pow(2, 10 * t) * std::sin((t - s) * (2 * PI) / p));
    }
    t -= 1;
    return a * std::pow(2, -10 * t) * std::sin((t - s) * (2 * PI) / p) * 0.5 + 1;
}
}  // namespace

double Easing::linear(double t) { return t; }

double Easing::sineIn(double t) { return -std::cos(t * (PI / 2)) + 1; }
double Easing::sineOut(double t) { return std::sin(t * (PI / 2)); }
double Easing::sineInOut(double t) { return -0.5 * (std::cos(PI * t) - 1); }

double Easing::quadIn(double t) { return t * t; }
double Easing::quadOut(double t) { return -t * (t - 2); }
double Easing::quadInOut(double t) {
    t *= 2;
    if (t < 1) return 0.5 * t * t;
    t -= 1;
    // For t = 0.75, t is now 0.5 and the result is -0.5 * (0.5 * -1.5 - 1) = 0.875.
    return -0.5 * (t * (t - 2) - 1);
}

double Easing::cubicIn(double t) { return t * t * t; }
double Easing::cubicOut(double t) {
    t -= 1;
    return t * t * t + 1;
}
double Easing::cubicInOut(double t) {
    t *= 2;
    if (t < 1) return 0.5 * t * t * t;
    // Shifting by 2 makes the second half run from -1 to 0: an input of 0.75 gives 0.5 * (-0.125 +
    // 2) = 0.9375.
    t -= 2;
    return 0.5 * (t * t * t + 2);
}

double Easing::quartIn(double t) { return t * t * t * t; }
double Easing::quartOut(double t) {
    t -= 1;
    // An even power loses the sign of t - 1, so it is subtracted from 1, where the cubic and
    // quintic curves add it.
    return -(t * t * t * t - 1);
}
double Easing::quartInOut(double t) {
    t *= 2;
    if (t < 1) return 0.5 * t * t * t * t;
    t -= 2;
    return -0.5 * (t * t * t * t - 2);
}

double Easing::quintIn(double t) { return t * t * t * t * t; }
double Easing::quintOut(double t) {
    t -= 1;
    return t * t * t * t * t + 1;
}
double Easing::quintInOut(double t) {
    t *= 2;
    if (t < 1) return 0.5 * t * t * t * t * t;
    t -= 2;
    return 0.5 * (t * t * t * t * t + 2);
}

double Easing::expoIn(double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }
// 2^-10 is about 0.001 and not 0, so the end needs its own case, as the start does in expoIn.
double Easing::expoOut(double t) { return t == 1 ? 1 : -std::pow(2, -10 * t) + 1; }
double Easing::expoInOut(double t) {
    if (t == 0) return 0;
    if (t == 1) return 1;
    t *= 2;
    if (t < 1) return 0.5 * std::pow(2, 10 * (t - 1));
    t -= 1;
    return 0.5 * (-std::pow(2, -10 * t) + 2);
}

// Needs t within 0..1: past 1 the root's argument is negative and the result is NaN.
double Easing::circIn(double t) { return -(std::sqrt(1 - t * t) - 1); }
double Easing::circOut(double t) {
    t -= 1;
    return std::sqrt(1 - t * t);
}
double Easing::circInOut(double t) {
    t *= 2;
    if (t < 1) return -0.5 * (std::sqrt(1 - t * t) - 1);
    t -= 2;
    return 0.5 * (std::sqrt(1 - t * t) + 1);
}

double Easing::backIn(double t) { return backInCurve(t, BACK_OVERSHOOT); }
double Easing::backOut(double t) { return backOutCurve(t, BACK_OVERSHOOT); }
double Easing::backInOut(double t) { return backInOutCurve(t, BACK_OVERSHOOT); }

// The zeros select the defaults: elasticShape raises the amplitude to 1 and fills in the curve's
// period.
double Easing::elasticIn(double t) { return elasticInCurve(t, 0, 0); }
double Easing::elasticOut(double t) { return elasticOutCurve(t, 0, 0); }
double Easing::elasticInOut(double t) { return elasticInOutCurve(t, 0, 0); }

// Pieces of one parabola, moved about. Each subtraction centres t on the lowest point of its arc,
// and the added constant is the height there. The first two pieces meet at 1: t = 1 / 2.75 gives
// 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1.
double Easing::bounceOut(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
double Easing::bounceIn(double t) { return 1 - bounceOut(1 - t); }
double Easing::bounceInOut(double t) {
    // An input of 0.25 gives bounceIn(0.5) * 0.5 = 0.234375 * 0.5, about 0.117.
    if (t < 0.5) return bounceIn(t * 2) * 0.5;
    return bounceOut(t * 2 - 1) * 0.5 + 0.5;
}

// The closure holds its own copy of s, so it can be kept after this call returns.
Ease Easing::backInWith(double s) {
    return [s](double t) { return backInCurve(t, s); };
}
Ease Easing::backOutWith(double s) {
    return [s](double t) { return backOutCurve(t, s); };
}
Ease Easing::backInOutWith(double s) {
    return [s](double t) { return backInOutCurve(t, s); };
}
Ease Easing::elasticInWith(double a, double p) {
    return [a, p](double t) { return elasticInCurve(t, a, p); };
}
Ease Easing::elasticOutWith(double a, double p) {
    return [a, p](double t) { return elasticOutCurve(t, a, p); };
}
Ease Easing::elasticInOutWith(double a, double p) {
    return [a, p](double t) { return elasticInOutCurve(t, a, p); };
}

}  // namespace platform
