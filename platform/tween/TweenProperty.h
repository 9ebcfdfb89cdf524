// TweenProperty: one number a tween drives, given as a getter and a setter (never a pointer
// into the object), so the object decides how the value is stored and what a change does.
#pragma once

#include <functional>

namespace platform {

struct TweenProperty {
    std::function<double()> get;
    std::function<void(double)> set;
};

}  // namespace platform
