/*
 * Drives the chain for steps without results: run() calls one step, and that step's success
 * handler calls run() again until the steps are used up. A throw or a rejection ends it through
 * result.
 */
#include "utils/serialChain.h"

namespace rabbit {

namespace detail {

void SerialChainRunVoid::run() {
    if (next == steps.size()) {
        result.resolve();
        return;
    }
    platform::Promise<void> p;
    try {
        p = steps[next++]();
    } catch (...) {
        result.reject(platform::Error::fromCurrentException());
        return;
    }
    // The handlers share ownership, which keeps the run alive after serialChain returns;
    // shared_from_this needs it to be held by a shared_ptr.
    auto self = shared_from_this();
    p.then([self] { self->run(); }, [self](const platform::Error& e) { self->result.reject(e); });
}

}  // namespace detail

platform::Promise<void> serialChain(std::vector<std::function<platform::Promise<void>()>> steps) {
    auto run = std::make_shared<detail::SerialChainRunVoid>();
    run->steps = std::move(steps);
    auto promise = run->result.promise();
    run->run();
    return promise;
}

}  // namespace rabbit
