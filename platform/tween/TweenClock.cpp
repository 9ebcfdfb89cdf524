/*
 * Holds the nodes attached to a clock and moves them on. tick() walks them by index; a node
 * detached meanwhile leaves a null slot, which compact() removes once no tick is running. The
 * current clock is kept per thread, and makeCurrent() remembers the one before it so that the
 * destructor can put it back.
 */
#include "platform/tween/TweenClock.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/tween/Tween.h"
#include "platform/tween/TweenNode.h"

namespace platform {

namespace {
thread_local TweenClock* g_current = nullptr;
}

TweenClock::TweenClock() : self_(std::make_shared<TweenClock*>(this)) {}

TweenClock::~TweenClock() {
    *self_ = nullptr;
    // Tween handles can keep nodes alive after the clock, so active ones are marked stopped and
    // none stays marked as attached.
    for (auto& n : nodes_) {
        if (!n) continue;
        n->attached_ = false;
        if (n->state == detail::TweenState::Playing || n->state == detail::TweenState::Paused)
            n->state = detail::TweenState::Stopped;
    }
    // If another clock has become current since, that one stays.
    if (current_ && g_current == this) g_current = previous_;
}

TweenClock& TweenClock::current() {
    if (!g_current) throw std::logic_error("[Tween] no tween clock: make a FrameTweenClock on the event loop");
    return *g_current;
}

TweenClock* TweenClock::currentOrNull() { return g_current; }

void TweenClock::makeCurrent() {
    if (current_) return;
    current_ = true;
    previous_ = g_current;
    g_current = this;
}

void TweenClock::advance(double seconds) { tick(seconds, 0); }
void TweenClock::advanceFrames(double frames) { tick(0, frames); }
void TweenClock::step() { tick(Tween::STEP_SECONDS, 1); }

void TweenClock::tick(double seconds, double frames) {
    // A count and not a flag, so a tick run inside another doesn't compact the list under the
    // outer loop.
    ++ticking_;
    std::exception_ptr failure;
    // Nodes attached during this tick land past count and wait for the next one.
    std::size_t count = nodes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, since a callback may attach nodes and reallocate nodes_, or detach this node and
        // empty its slot.
        auto node = nodes_[i];
        if (!node) continue;
        double amount = node->unit == detail::TweenUnit::Frames ? frames : seconds;
        try {
            node->tick(amount);
        } catch (...) {
            // One failing callback must not freeze the other tweens; the first failure goes on.
            if (!failure) failure = std::current_exception();
        }
    }
    --ticking_;
    compact();
    if (failure) std::rethrow_exception(failure);
}

std::size_t TweenClock::activeCount() const {
    return static_cast<std::size_t>(std::count_if(nodes_.begin(), nodes_.end(), [](auto& n) { return n != nullptr; }));
}

void TweenClock::stopAll() {
    // Looping over a copy keeps a stop() that detaches its node from shifting the list underneath.
    auto copy = nodes_;
    for (auto& n : copy)
        if (n) n->stop();
}

void TweenClock::attach(std::shared_ptr<detail::TweenNode> node) { nodes_.push_back(std::move(node)); }

void TweenClock::detach(detail::TweenNode* node) {
    auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](auto& n) { return n.get() == node; });
    if (it == nodes_.end()) return;
    it->reset();
    dirty_ = true;
    compact();
}

void TweenClock::compact() {
    if (ticking_ > 0 || !dirty_) return;
    nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), nullptr), nodes_.end());
    dirty_ = false;
}

}  // namespace platform
