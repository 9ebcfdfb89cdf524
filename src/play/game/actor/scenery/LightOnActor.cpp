/*
 * Ties a light to a target actor and tells whether that target still exists.
 */
#include "game/actor/scenery/LightOnActor.h"

namespace rabbit {

LightOnActor::LightOnActor(IActor& target, std::shared_ptr<IPicture> light, double offsetX, double offsetY)
    : offsetX(offsetX), offsetY(offsetY), target(&target), light_(std::move(light)) {
    // A target held by a shared pointer is watched through a weak one and may be destroyed first;
    // any other is reached by plain pointer and must outlive this object.
    if (auto* actor = dynamic_cast<Actor*>(&target)) {
        held_ = actor->weak_from_this();
        tracked_ = !held_.expired();
    }
}

bool LightOnActor::targetExists() const {
    if (tracked_) {
        auto actor = held_.lock();
        return actor && actor->exists();
    }
    return target->exists();
}

}  // namespace rabbit
