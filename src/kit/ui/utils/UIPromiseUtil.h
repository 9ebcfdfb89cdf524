// UIPromiseUtil: fades groups of display objects out or in as steps of a promise chain, so that a
// window can step aside while a dialog or shop is shown over it and come back afterwards.
//
// Every view fades at once and in parallel; the chain goes on (on a later turn) with the value it
// carried when all have finished. A view disposed during its fade simply stops being touched.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "platform/runtime/Promise.h"
#include "platform/tween/Easing.h"

namespace platform {
class DisplayObject;
}

namespace rabbit {

class UIPromiseUtil {
public:
    using Views = std::vector<std::shared_ptr<platform::DisplayObject>>;
    static constexpr double DEFAULT_TIME = 0.1;

    UIPromiseUtil() = delete;

    // Each view untouchable, faded to 0 over `time` (cubic out unless an easing is given), then
    // hidden; resolves with data.
    template <class T> static platform::Promise<T> hideAllPromise(Views views, T data, double time = DEFAULT_TIME,
                                                                  platform::Ease easing = nullptr) {
        return fade(std::move(views), false, time, std::move(easing)).then([data] { return data; });
    }
    static platform::Promise<void> hideAllPromise(Views views, double time = DEFAULT_TIME, platform::Ease easing = nullptr) {
        return fade(std::move(views), false, time, std::move(easing));
    }
    // Each view untouchable and visible, faded to 1, then touchable; resolves with data.
    template <class T> static platform::Promise<T> appearAllPromise(Views views, T data, double time = DEFAULT_TIME,
                                                                    platform::Ease easing = nullptr) {
        return fade(std::move(views), true, time, std::move(easing)).then([data] { return data; });
    }
    static platform::Promise<void> appearAllPromise(Views views, double time = DEFAULT_TIME, platform::Ease easing = nullptr) {
        return fade(std::move(views), true, time, std::move(easing));
    }

    // Step functions for then(): hideAll<T>() takes the chain's value of type T (none for void).
    template <class T = void> static auto hideAll(Views views, double time = DEFAULT_TIME, platform::Ease easing = nullptr) {
        if constexpr (std::is_void_v<T>)
            return [views, time, easing] { return hideAllPromise(views, time, easing); };
        else
            return [views, time, easing](const T& value) { return hideAllPromise<T>(views, value, time, easing); };
    }
    template <class T = void> static auto appearAll(Views views, double time = DEFAULT_TIME, platform::Ease easing = nullptr) {
        if constexpr (std::is_void_v<T>)
            return [views, time, easing] { return appearAllPromise(views, time, easing); };
        else
            return [views, time, easing](const T& value) { return appearAllPromise<T>(views, value, time, easing); };
    }
    // A step function that returns the given promise, whatever the chain carried.
    template <class T> static auto promiseToFunction(platform::Promise<T> promise) {
        return [promise](auto&&...) { return promise; };
    }

private:
    static platform::Promise<void> fade(Views views, bool appear, double time, platform::Ease easing);
};

}  // namespace rabbit
