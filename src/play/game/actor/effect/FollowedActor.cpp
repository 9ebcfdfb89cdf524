/*
 * Settles once, at construction, whether the target can be watched through a weak pointer; get()
 * then follows that choice.
 */
#include "game/actor/effect/FollowedActor.h"

#include "game/actor/Actor.h"

namespace rabbit {

FollowedActor::FollowedActor(IActor& target) : raw_(&target) {
    if (auto* actor = dynamic_cast<Actor*>(&target)) {
        weak_ = actor->weak_from_this();
        // A target that no shared_ptr owns gives an expired weak pointer, so get() falls back to
        // the raw one.
        shared_ = !weak_.expired();
    }
}

IActor* FollowedActor::get() const {
    if (!shared_) return raw_;
    auto alive = weak_.lock();
    // An actor that is still held somewhere but has lost its graphic counts as gone too.
    if (!alive || !alive->actorGraphic()) return nullptr;
    return raw_;
}

}  // namespace rabbit
