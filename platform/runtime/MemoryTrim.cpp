#include "platform/runtime/MemoryTrim.h"

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/runtime/EventLoop.h"

namespace platform {

namespace {

// The trim waiting on a loop. Its timer's callback holds it: once its loop has gone with the
// timer still set nothing refers to it, and once it has trimmed it is spent (the loop keeps the
// callback until the end of that turn); either way the next request arms a new one.
struct Armed {
    EventLoop* loop = nullptr;
    double lastRequest = 0;
};

std::weak_ptr<Armed>& armed() {
    static std::weak_ptr<Armed> a;
    return a;
}

std::uint64_t& trims() {
    static std::uint64_t n = 0;
    return n;
}

void arm(const std::shared_ptr<Armed>& a, double ms) {
    a->loop->setTimeout(ms, [a] {
        const double wait = a->lastRequest + MemoryTrim::SETTLE_MS - a->loop->now();
        if (wait > 0) {
            arm(a, wait);
            return;
        }
        a->loop = nullptr;
        MemoryTrim::now();
    });
}

}  // namespace

void MemoryTrim::request() {
    EventLoop* loop = EventLoop::currentOrNull();
    if (!loop) {
        now();
        return;
    }
    if (auto a = armed().lock(); a && a->loop == loop) {
        a->lastRequest = loop->now();
        return;
    }
    auto a = std::make_shared<Armed>(Armed{loop, loop->now()});
    armed() = a;
    arm(a, SETTLE_MS);
}

void MemoryTrim::now() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    ++trims();
}

std::uint64_t MemoryTrim::count() { return trims(); }

}  // namespace platform
