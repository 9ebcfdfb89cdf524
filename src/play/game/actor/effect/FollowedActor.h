// FollowedActor: the actor an effect follows, held so that the effect notices when it is gone
// (an effect can outlive the step view or rabbit it follows) instead of reading freed memory.
#pragma once

#include <memory>

namespace rabbit {

class Actor;
class IActor;

class FollowedActor {
public:
    explicit FollowedActor(IActor& target);
    // The target while it lives, else null. A target the actor manager does not hold (a test's
    // stand-in) is trusted to outlive the effect.
    IActor* get() const;

private:
    IActor* raw_;
    std::weak_ptr<Actor> weak_;
    bool shared_ = false;
};

}  // namespace rabbit
