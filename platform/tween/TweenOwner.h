// TweenOwner: the token that keeps tweens from outliving what they move. An object that owns
// tweens holds one; every tween played under it stops (without completions, its closures
// dropped) when the owner is disposed or destroyed, and a tween played under a disposed owner
// never runs.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/tween/TweenNode.h"

namespace platform {

class TweenOwner {
public:
    TweenOwner();
    ~TweenOwner();
    TweenOwner(const TweenOwner&) = delete;
    TweenOwner& operator=(const TweenOwner&) = delete;

    // Stops every tween of this owner; later tweens under it stop at once. Safe to call twice.
    void dispose();
    bool isDisposed() const { return state_->disposed; }
    // Stops the tweens running now; the owner stays usable.
    void stopAll();
    // Tweens of this owner that are playing or paused.
    std::size_t activeCount() const;

private:
    friend class Tween;
    void adopt(const std::shared_ptr<detail::TweenNode>& node);

    std::shared_ptr<detail::TweenOwnerState> state_;
};

}  // namespace platform
