// BackKeyListener: one entry of the device's back-key stack, compared by identity.
//
// Listeners are written for zero, one or two event arguments; the back key calls each with as
// many empty (null) arguments as it declares. The same listener object may stand in the stack
// more than once, and detaching removes it by identity, so listeners travel as shared handles.
#pragma once

#include <functional>
#include <memory>
#include <variant>

#include "platform/runtime/Event.h"

namespace rabbit {

class BackKeyListener {
public:
    using Fn0 = std::function<void()>;
    using Fn1 = std::function<void(const platform::Event*)>;
    using Fn2 = std::function<void(const platform::Event*, const platform::Event*)>;

    explicit BackKeyListener(Fn0 fn) : fn_(std::move(fn)) {}
    explicit BackKeyListener(Fn1 fn) : fn_(std::move(fn)) {}
    explicit BackKeyListener(Fn2 fn) : fn_(std::move(fn)) {}

    template <class F> static std::shared_ptr<BackKeyListener> make(F fn) {
        if constexpr (std::is_invocable_v<F&>)
            return std::make_shared<BackKeyListener>(Fn0(std::move(fn)));
        else if constexpr (std::is_invocable_v<F&, const platform::Event*>)
            return std::make_shared<BackKeyListener>(Fn1(std::move(fn)));
        else
            return std::make_shared<BackKeyListener>(Fn2(std::move(fn)));
    }

    // How many event parameters the listener declares (0, 1 or 2).
    std::size_t arity() const { return fn_.index(); }

    // Calls the listener with a null for every parameter it declares.
    void invoke() const;

private:
    std::variant<Fn0, Fn1, Fn2> fn_;
};

using BackKeyListenerRef = std::shared_ptr<BackKeyListener>;

}  // namespace rabbit
