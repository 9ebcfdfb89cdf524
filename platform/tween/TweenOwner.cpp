/*
 * Tracks adopted tweens through weak references, so an owner can stop its tweens without keeping
 * them alive; stopAll() and dispose() walk a list taken from the shared state, not the live one.
 */
#include "platform/tween/TweenOwner.h"

#include <algorithm>

namespace platform {

namespace {
// Forgotten entries are swept once the list grows past this, so long-lived owners stay small.
constexpr std::size_t SWEEP_THRESHOLD = 32;

bool isActive(const std::weak_ptr<detail::TweenNode>& w) {
    auto n = w.lock();
    return n && (n->state == detail::TweenState::Playing || n->state == detail::TweenState::Paused);
}
}  // namespace

TweenOwner::TweenOwner() : state_(std::make_shared<detail::TweenOwnerState>()) {}

TweenOwner::~TweenOwner() { dispose(); }

void TweenOwner::adopt(const std::shared_ptr<detail::TweenNode>& node) {
    auto& list = state_->tweens;
    if (list.size() >= SWEEP_THRESHOLD) {
        // Only tweens that are gone, completed or stopped are swept. With 32 or more still idle,
        // playing or paused, the list keeps growing and each adopt() sweeps again.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](auto& w) {
                                      auto n = w.lock();
                                      return !n || n->state == detail::TweenState::Completed ||
                                             n->state == detail::TweenState::Stopped;
                                  }),
                   list.end());
    }
    list.push_back(node);
}

void TweenOwner::dispose() {
    if (state_->disposed) return;
    state_->disposed = true;
    // Releasing closures can run destructors that come back to this owner; by then disposed is set
    // and the list is taken, so a nested dispose() does nothing.
    auto list = std::move(state_->tweens);
    state_->tweens.clear();
    for (auto& w : list) {
        if (auto n = w.lock()) {
            n->stop();
            n->releaseWhenIdle();
        }
    }
}

void TweenOwner::stopAll() {
    auto list = state_->tweens;
    for (auto& w : list)
        if (auto n = w.lock()) n->stop();
}

std::size_t TweenOwner::activeCount() const {
    return static_cast<std::size_t>(std::count_if(state_->tweens.begin(), state_->tweens.end(), isActive));
}

}  // namespace platform
