// Promise<T> and Deferred<T>: the asynchronous results every flow chains on.
//
// Callbacks always run on a later turn of the current EventLoop, even when the promise is
// already settled. A callback that throws rejects the derived promise. A rejection that reaches
// done() without a handler becomes the loop's uncaught-error notice. A promise that never
// settles simply holds its callbacks until the last handle to it goes away.
//
// Owners: bind(token) gives a promise to an owner's CancelToken. When the token is cancelled the
// bound promise, and every promise derived from it by then/otherwise/always/delay, rejects with
// the cancellation error ("AbortError") at once, and none of their handlers runs from then on; a
// cancellation that reaches done() is not reported as uncaught.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"

namespace platform {

template <class T> class Promise;
template <class T> class Deferred;

namespace detail {

template <class T> struct Stored { using type = T; };
template <> struct Stored<void> { using type = std::monostate; };

template <class R> struct Unwrap { using type = R; static constexpr bool isPromise = false; };
template <class U> struct Unwrap<Promise<U>> { using type = U; static constexpr bool isPromise = true; };

template <class T> struct State {
    using V = typename Stored<T>::type;
    enum class Status { Pending, Fulfilled, Rejected };
    Status status = Status::Pending;
    std::optional<V> value;
    std::optional<Error> error;
    // Callbacks waiting for the outcome get the state as an argument instead of capturing it,
    // so a promise that never settles holds no reference cycle and frees them with itself.
    std::vector<std::function<void(State&)>> waiting;
    // The owner's token the promise was bound to (passed down the chain), and its hook.
    std::optional<CancelToken> token;
    CancelToken::HookId hook = 0;

    bool cancelled() const { return token && token->isCancelled(); }

    static void settle(const std::shared_ptr<State>& self) {
        if (self->token && self->hook) self->token->removeHook(self->hook);
        self->hook = 0;
        auto list = std::move(self->waiting);
        self->waiting.clear();
        // Settled while no loop exists (a cancellation during the end of a run): nobody is left
        // to call back.
        auto* loop = EventLoop::currentOrNull();
        if (!loop) return;
        for (auto& fn : list) loop->post([self, fn = std::move(fn)] { fn(*self); });
    }
    static void rejectNow(const std::shared_ptr<State>& self, Error error) {
        if (self->status != Status::Pending) return;
        self->error.emplace(std::move(error));
        self->status = Status::Rejected;
        settle(self);
    }
    // Gives the state to the token: cancelling it rejects the state at once. The hook holds the
    // state weakly, so an owner's long-lived token keeps no promise alive.
    static void adopt(const std::shared_ptr<State>& self, const std::optional<CancelToken>& token) {
        if (!token || self->token) return;
        self->token = token;
        if (self->status != Status::Pending) return;
        std::weak_ptr<State> weak = self;
        self->hook = token->onCancel([weak] {
            if (auto s = weak.lock()) {
                s->hook = 0;
                rejectNow(s, CancelToken::cancelledError());
            }
        });
    }
    static void whenSettled(const std::shared_ptr<State>& self, std::function<void(State&)> fn) {
        if (self->status == Status::Pending)
            self->waiting.push_back(std::move(fn));
        else
            EventLoop::current().post([self, fn = std::move(fn)] { fn(*self); });
    }
};

// Calls f with the value (or nothing for void) and settles d from what it returns.
template <class U, class F, class... A> void settleFrom(Deferred<U>& d, F& f, A&&... args);

}  // namespace detail

template <class T> class Deferred {
public:
    using V = typename detail::Stored<T>::type;
    Deferred() : state_(std::make_shared<detail::State<T>>()) {}

    Promise<T> promise() const { return Promise<T>(state_); }

    template <class X = T, std::enable_if_t<!std::is_void_v<X>, int> = 0>
    void resolve(X value) const {
        if (state_->status != detail::State<T>::Status::Pending) return;
        state_->value.emplace(std::move(value));
        state_->status = detail::State<T>::Status::Fulfilled;
        detail::State<T>::settle(state_);
    }
    template <class X = T, std::enable_if_t<std::is_void_v<X>, int> = 0>
    void resolve() const {
        if (state_->status != detail::State<T>::Status::Pending) return;
        state_->value.emplace();
        state_->status = detail::State<T>::Status::Fulfilled;
        detail::State<T>::settle(state_);
    }
    void reject(Error error) const {
        if (state_->status != detail::State<T>::Status::Pending) return;
        state_->error.emplace(std::move(error));
        state_->status = detail::State<T>::Status::Rejected;
        detail::State<T>::settle(state_);
    }
    bool isPending() const { return state_->status == detail::State<T>::Status::Pending; }

private:
    template <class> friend class Promise;
    std::shared_ptr<detail::State<T>> state_;
};

template <class T> class Promise {
public:
    using value_type = T;
    using V = typename detail::Stored<T>::type;
    using StateT = detail::State<T>;

    // A promise that never settles.
    Promise() : state_(std::make_shared<StateT>()) {}

    template <class X = T, std::enable_if_t<!std::is_void_v<X>, int> = 0>
    static Promise resolved(X value) {
        Deferred<T> d;
        d.resolve(std::move(value));
        return d.promise();
    }
    template <class X = T, std::enable_if_t<std::is_void_v<X>, int> = 0>
    static Promise resolved() {
        Deferred<T> d;
        d.resolve();
        return d.promise();
    }
    static Promise rejected(Error error) {
        Deferred<T> d;
        d.reject(std::move(error));
        return d.promise();
    }

    // This promise's outcome, given to the owner of `token` (see the top of this file).
    Promise<T> bind(const CancelToken& token) const {
        Deferred<T> d;
        StateT::adopt(d.state_, token);
        forwardTo(d);
        return d.promise();
    }

    bool isPending() const { return state_->status == StateT::Status::Pending; }
    bool isFulfilled() const { return state_->status == StateT::Status::Fulfilled; }
    bool isRejected() const { return state_->status == StateT::Status::Rejected; }
    // The value once fulfilled (throws otherwise); handy in tests.
    const V& value() const {
        if (!isFulfilled()) throw std::logic_error("[Promise] value() of a promise that is not fulfilled");
        return *state_->value;
    }
    const Error& error() const {
        if (!isRejected()) throw std::logic_error("[Promise] error() of a promise that is not rejected");
        return *state_->error;
    }

    // onFulfilled(value) may return a plain value, void, or a Promise to wait for.
    template <class F> auto then(F onFulfilled) const {
        using R = typename HandlerResult<F>::type;
        using U = typename detail::Unwrap<R>::type;
        Deferred<U> d = derived<U>();
        StateT::whenSettled(state_, [d, f = std::move(onFulfilled)](StateT& st) mutable {
            if (st.cancelled()) return d.reject(CancelToken::cancelledError());
            if (st.status == StateT::Status::Rejected) {
                d.reject(*st.error);
                return;
            }
            if constexpr (std::is_void_v<T>)
                detail::settleFrom(d, f);
            else
                detail::settleFrom(d, f, std::as_const(*st.value));
        });
        return d.promise();
    }

    // Both branches must produce the same kind of result.
    template <class F, class G> auto then(F onFulfilled, G onRejected) const {
        using R = typename HandlerResult<F>::type;
        using U = typename detail::Unwrap<R>::type;
        Deferred<U> d = derived<U>();
        StateT::whenSettled(state_, [d, f = std::move(onFulfilled), g = std::move(onRejected)](StateT& st) mutable {
            if (st.cancelled()) return d.reject(CancelToken::cancelledError());
            if (st.status == StateT::Status::Rejected) {
                detail::settleFrom(d, g, std::as_const(*st.error));
                return;
            }
            if constexpr (std::is_void_v<T>)
                detail::settleFrom(d, f);
            else
                detail::settleFrom(d, f, std::as_const(*st.value));
        });
        return d.promise();
    }

    // onRejected(error) returns a T (void for Promise<void>) or a Promise<T> to recover,
    // or throws to pass a (new) failure on.
    template <class G> Promise<T> otherwise(G onRejected) const {
        Deferred<T> d = derived<T>();
        StateT::whenSettled(state_, [d, g = std::move(onRejected)](StateT& st) mutable {
            if (st.cancelled()) return d.reject(CancelToken::cancelledError());
            if (st.status == StateT::Status::Rejected) {
                detail::settleFrom(d, g, std::as_const(*st.error));
                return;
            }
            if constexpr (std::is_void_v<T>)
                d.resolve();
            else
                d.resolve(*st.value);
        });
        return d.promise();
    }

    // fn() runs on either outcome; the outcome passes on unchanged unless fn throws.
    template <class H> Promise<T> always(H fn) const {
        Deferred<T> d = derived<T>();
        StateT::whenSettled(state_, [d, h = std::move(fn)](StateT& st) mutable {
            if (st.cancelled()) return d.reject(CancelToken::cancelledError());
            try {
                h();
            } catch (...) {
                d.reject(Error::fromCurrentException());
                return;
            }
            if (st.status == StateT::Status::Rejected)
                d.reject(*st.error);
            else if constexpr (std::is_void_v<T>)
                d.resolve();
            else
                d.resolve(*st.value);
        });
        return d.promise();
    }

    // Ends a chain: an unhandled rejection, or an exception from a handler, becomes the
    // loop's uncaught-error notice.
    void done() const {
        StateT::whenSettled(state_, [](StateT& st) {
            if (st.status == StateT::Status::Rejected && !CancelToken::isCancellation(*st.error))
                EventLoop::current().reportUncaughtError(*st.error);
        });
    }
    template <class F> void done(F onFulfilled) const {
        StateT::whenSettled(state_, [f = std::move(onFulfilled)](StateT& st) mutable {
            auto& loop = EventLoop::current();
            if (st.cancelled()) return;
            if (st.status == StateT::Status::Rejected) {
                if (!CancelToken::isCancellation(*st.error)) loop.reportUncaughtError(*st.error);
                return;
            }
            try {
                if constexpr (std::is_void_v<T>)
                    f();
                else
                    f(std::as_const(*st.value));
            } catch (...) {
                loop.reportUncaughtError(Error::fromCurrentException());
            }
        });
    }
    template <class F, class G> void done(F onFulfilled, G onRejected) const {
        StateT::whenSettled(state_, [f = std::move(onFulfilled), g = std::move(onRejected)](StateT& st) mutable {
            auto& loop = EventLoop::current();
            if (st.cancelled()) return;
            try {
                if (st.status == StateT::Status::Rejected)
                    g(std::as_const(*st.error));
                else if constexpr (std::is_void_v<T>)
                    f();
                else
                    f(std::as_const(*st.value));
            } catch (...) {
                loop.reportUncaughtError(Error::fromCurrentException());
            }
        });
    }

    // The same outcome, ms milliseconds after fulfilment (a rejection passes on at once).
    Promise<T> delay(double ms) const {
        Deferred<T> d = derived<T>();
        StateT::whenSettled(state_, [d, ms](StateT& st) {
            if (st.cancelled()) return d.reject(CancelToken::cancelledError());
            if (st.status == StateT::Status::Rejected) {
                d.reject(*st.error);
                return;
            }
            // A cancelled owner's timer fires into a settled promise, which ignores it.
            EventLoop::current().setTimeout(ms, [d, v = *st.value] {
                if constexpr (std::is_void_v<T>)
                    d.resolve();
                else
                    d.resolve(v);
            });
        });
        return d.promise();
    }

private:
    template <class> friend class Deferred;
    template <class> friend class Promise;
    template <class U, class F, class... A> friend void detail::settleFrom(Deferred<U>&, F&, A&&...);

    explicit Promise(std::shared_ptr<StateT> s) : state_(std::move(s)) {}

    // The promise a handler's result settles: bound to this one's token, when it has one.
    template <class U> Deferred<U> derived() const {
        Deferred<U> d;
        detail::State<U>::adopt(d.state_, state_->token);
        return d;
    }

    // What a fulfilment handler returns; a void handler counts as returning Promise<void>.
    template <class F> struct HandlerResult {
        using Raw = typename std::conditional_t<std::is_void_v<T>, std::invoke_result<F&>,
                                                std::invoke_result<F&, const V&>>::type;
        using type = std::conditional_t<std::is_void_v<Raw>, Promise<void>, Raw>;
    };

    // Settles d with this promise's outcome when it comes.
    template <class U> void forwardTo(const Deferred<U>& d) const {
        StateT::whenSettled(state_, [d](StateT& st) {
            if (st.status == StateT::Status::Rejected)
                d.reject(*st.error);
            else if constexpr (std::is_void_v<T>)
                d.resolve();
            else
                d.resolve(*st.value);
        });
    }

    std::shared_ptr<StateT> state_;
};

namespace detail {

template <class U, class F, class... A> void settleFrom(Deferred<U>& d, F& f, A&&... args) {
    using R = std::invoke_result_t<F&, A...>;
    try {
        if constexpr (std::is_void_v<R>) {
            static_assert(std::is_void_v<U>, "a handler of a Promise<T> with a value must return one");
            f(std::forward<A>(args)...);
            d.resolve();
        } else if constexpr (Unwrap<R>::isPromise) {
            R p = f(std::forward<A>(args)...);
            p.forwardTo(d);
        } else {
            d.resolve(f(std::forward<A>(args)...));
        }
    } catch (...) {
        d.reject(Error::fromCurrentException());
    }
}

}  // namespace detail

// Resolves with every value, in input order, when all resolve; rejects with the first rejection.
template <class T> Promise<std::vector<T>> when(const std::vector<Promise<T>>& promises) {
    Deferred<std::vector<T>> d;
    if (promises.empty()) {
        d.resolve({});
        return d.promise();
    }
    struct Agg {
        std::vector<std::optional<T>> values;
        std::size_t left;
    };
    auto agg = std::make_shared<Agg>(Agg{std::vector<std::optional<T>>(promises.size()), promises.size()});
    for (std::size_t i = 0; i < promises.size(); ++i) {
        promises[i].then(
            [agg, d, i](const T& v) {
                agg->values[i] = v;
                if (--agg->left == 0) {
                    std::vector<T> out;
                    out.reserve(agg->values.size());
                    for (auto& x : agg->values) out.push_back(std::move(*x));
                    d.resolve(std::move(out));
                }
            },
            [d](const Error& e) { d.reject(e); });
    }
    return d.promise();
}

inline Promise<void> when(const std::vector<Promise<void>>& promises) {
    Deferred<void> d;
    if (promises.empty()) {
        d.resolve();
        return d.promise();
    }
    auto left = std::make_shared<std::size_t>(promises.size());
    for (auto& p : promises) {
        p.then(
            [left, d] {
                if (--*left == 0) d.resolve();
            },
            [d](const Error& e) { d.reject(e); });
    }
    return d.promise();
}

// Resolves with the first value to arrive; rejects (with the last rejection) only when all reject.
template <class T> Promise<T> any(const std::vector<Promise<T>>& promises) {
    Deferred<T> d;
    if (promises.empty()) {
        d.reject(Error("any() of no promises"));
        return d.promise();
    }
    auto left = std::make_shared<std::size_t>(promises.size());
    for (auto& p : promises) {
        if constexpr (std::is_void_v<T>) {
            p.then([d] { d.resolve(); },
                   [d, left](const Error& e) {
                       if (--*left == 0) d.reject(e);
                   });
        } else {
            p.then([d](const T& v) { d.resolve(v); },
                   [d, left](const Error& e) {
                       if (--*left == 0) d.reject(e);
                   });
        }
    }
    return d.promise();
}

// A promise resolved ms milliseconds from now.
inline Promise<void> delay(double ms) {
    Deferred<void> d;
    EventLoop::current().setTimeout(ms, [d] { d.resolve(); });
    return d.promise();
}

}  // namespace platform
