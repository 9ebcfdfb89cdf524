// serialChain: runs step functions one after another, each with the previous step's result,
// and resolves with the last one's result. A failure anywhere fails the chain and the later
// steps are not called.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/Promise.h"

namespace rabbit {

namespace detail {

template <class T> struct SerialChainRun : std::enable_shared_from_this<SerialChainRun<T>> {
    using Step = std::function<platform::Promise<T>(const std::optional<T>&)>;
    std::vector<Step> steps;
    std::size_t next = 0;
    platform::Deferred<std::optional<T>> result;

    // Calls step `next` with `previous`; a step that throws fails the chain like a rejection.
    void run(const std::optional<T>& previous) {
        if (next == steps.size()) {
            result.resolve(previous);
            return;
        }
        platform::Promise<T> p;
        try {
            p = steps[next++](previous);
        } catch (...) {
            result.reject(platform::Error::fromCurrentException());
            return;
        }
        auto self = this->shared_from_this();
        p.then([self](const T& v) { self->run(v); }, [self](const platform::Error& e) { self->result.reject(e); });
    }
};

struct SerialChainRunVoid : std::enable_shared_from_this<SerialChainRunVoid> {
    std::vector<std::function<platform::Promise<void>()>> steps;
    std::size_t next = 0;
    platform::Deferred<void> result;
    void run();
};

}  // namespace detail

// Steps of results of type T. The first step is called at once with nullopt, each later one with
// the previous result. An empty list resolves with nullopt.
template <class T>
platform::Promise<std::optional<T>> serialChain(
    std::vector<std::function<platform::Promise<T>(const std::optional<T>&)>> steps) {
    auto run = std::make_shared<detail::SerialChainRun<T>>();
    run->steps = std::move(steps);
    auto promise = run->result.promise();
    run->run(std::nullopt);
    return promise;
}

// Steps without results: each starts when the previous one has resolved.
platform::Promise<void> serialChain(std::vector<std::function<platform::Promise<void>()>> steps);

}  // namespace rabbit
