// TweenProperty: one number a tween drives, given as a getter and a setter (never a pointer
// into the object), so the object decides how the value is stored and what a change does.
#pragma once

#include <functional>
#include <memory>

namespace platform {

struct TweenProperty {
    std::function<double()> get;
    std::function<void(double)> set;

    // A property of an object the tween must not keep alive nor outlive: through a weak handle,
    // reading `fallback` and writing nothing once the object is gone.
    template <class T, class Get, class Set>
    static TweenProperty of(const std::shared_ptr<T>& object, Get getter, Set setter, double fallback = 0) {
        return of(std::weak_ptr<T>(object), std::move(getter), std::move(setter), fallback);
    }
    template <class T, class Get, class Set>
    static TweenProperty of(std::weak_ptr<T> object, Get getter, Set setter, double fallback = 0) {
        return {[object, getter = std::move(getter), fallback]() -> double {
                    auto o = object.lock();
                    return o ? static_cast<double>(getter(*o)) : fallback;
                },
                [object, setter = std::move(setter)](double v) {
                    if (auto o = object.lock()) setter(*o, v);
                }};
    }
};

}  // namespace platform
