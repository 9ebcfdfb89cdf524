// CancelToken and Lifetime: the one cancellation model of the runtime. An owner (a scene, a
// window, an asset provider, a player object) holds a Lifetime and hands its token to whatever it
// starts that calls back on a later turn: promise chains (Promise::bind), HTTP requests, timers,
// later-turn callbacks and listeners (guard). Ending the lifetime (the owner's dispose or
// destruction) cancels the token: pending requests are dropped and their promises settle as
// cancelled, the owner's timers are cleared, and none of its callbacks runs afterwards.
//
// A cancelled promise rejects with an error named CANCELLED ("AbortError"); a cancellation that
// reaches done() is not an uncaught error. Copies of a token share one state.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/runtime/Error.h"

namespace platform {

class CancelToken {
public:
    using HookId = std::uint64_t;
    static constexpr const char* CANCELLED = "AbortError";

    CancelToken() : state_(std::make_shared<State>()) {}

    // Cancels every copy; the hooks run once, newest first. A second call does nothing.
    void cancel() const {
        if (state_->cancelled) return;
        state_->cancelled = true;
        auto hooks = std::move(state_->hooks);
        state_->hooks.clear();
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) it->second();
    }
    bool isCancelled() const { return state_->cancelled; }

    // Runs fn when the token is cancelled (at once, returning 0, when it already is).
    HookId onCancel(std::function<void()> fn) const {
        if (state_->cancelled) {
            fn();
            return 0;
        }
        HookId id = state_->nextHook++;
        state_->hooks.emplace(id, std::move(fn));
        return id;
    }
    // Forgets a hook (what it would have cancelled ended by itself).
    void removeHook(HookId id) const { state_->hooks.erase(id); }
    std::size_t hookCount() const { return state_->hooks.size(); }

    // A callback (timer, listener, later turn) that does nothing once the token is cancelled.
    template <class F> auto guard(F fn) const {
        return [token = *this, fn = std::move(fn)](auto&&... args) mutable {
            if (!token.isCancelled()) fn(std::forward<decltype(args)>(args)...);
        };
    }

    static Error cancelledError(const std::string& what = "cancelled") { return Error::named(CANCELLED, what); }
    static bool isCancellation(const Error& e) { return e.name() == CANCELLED; }

    bool operator==(const CancelToken& other) const { return state_ == other.state_; }

private:
    struct State {
        bool cancelled = false;
        HookId nextHook = 1;
        std::map<HookId, std::function<void()>> hooks;
    };
    std::shared_ptr<State> state_;
};

// The owner's side of a token: cancels it when ended or destroyed.
class Lifetime {
public:
    Lifetime() = default;
    ~Lifetime() { token_.cancel(); }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    const CancelToken& token() const { return token_; }
    // Cancels the token; the owner's callbacks never run from now on.
    void end() { token_.cancel(); }
    bool ended() const { return token_.isCancelled(); }
    template <class F> auto guard(F fn) const { return token_.guard(std::move(fn)); }

private:
    CancelToken token_;
};

}  // namespace platform
