// Easing: the curves a tween can follow, each a map from the linear progress 0..1 to the eased one.
//
// The formulas are the classic ones (start 0, change 1, duration 1): every curve gives 0 at 0 and
// 1 at 1. Back overshoots by BACK_OVERSHOOT unless told otherwise; elastic takes an amplitude
// (below 1 counts as 1: the swing never exceeds the change) and a period as a fraction of the
// duration (0 means ELASTIC_PERIOD, or ELASTIC_IN_OUT_PERIOD for the in-out curve).
#pragma once

#include <functional>

namespace platform {

using Ease = std::function<double(double)>;

class Easing {
public:
    static constexpr double BACK_OVERSHOOT = 1.70158;
    // inOut scales the overshoot by this, so each half overshoots like the in and out curves.
    static constexpr double BACK_IN_OUT_SCALE = 1.525;
    static constexpr double ELASTIC_PERIOD = 0.3;
    static constexpr double ELASTIC_IN_OUT_PERIOD = 0.3 * 1.5;

    static double linear(double t);
    static double sineIn(double t);
    static double sineOut(double t);
    static double sineInOut(double t);
    static double quadIn(double t);
    static double quadOut(double t);
    static double quadInOut(double t);
    static double cubicIn(double t);
    static double cubicOut(double t);
    static double cubicInOut(double t);
    static double quartIn(double t);
    static double quartOut(double t);
    static double quartInOut(double t);
    static double quintIn(double t);
    static double quintOut(double t);
    static double quintInOut(double t);
    static double expoIn(double t);
    static double expoOut(double t);
    static double expoInOut(double t);
    static double circIn(double t);
    static double circOut(double t);
    static double circInOut(double t);
    static double backIn(double t);
    static double backOut(double t);
    static double backInOut(double t);
    static double elasticIn(double t);
    static double elasticOut(double t);
    static double elasticInOut(double t);
    static double bounceIn(double t);
    static double bounceOut(double t);
    static double bounceInOut(double t);

    // The curves with their parameters (overshoot; amplitude and period), ready to hand to a tween.
    static Ease backInWith(double overshoot);
    static Ease backOutWith(double overshoot);
    static Ease backInOutWith(double overshoot);
    static Ease elasticInWith(double amplitude, double period);
    static Ease elasticOutWith(double amplitude, double period);
    static Ease elasticInOutWith(double amplitude, double period);
};

}  // namespace platform
