/*
 * Answers questions about touches for one object: where a touch is in its coordinates, and which
 * touches landed on it or inside it. The event's queries scan the touches in order and rely on
 * isTouching for the tree check.
 */
#include "platform/display/DisplayEvents.h"

#include "platform/display/DisplayObjectContainer.h"

namespace platform {

const char* toString(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Hover: return "hover";
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
    }
    return "?";
}

Point Touch::getLocation(const DisplayObject* space) const {
    return space ? space->globalToLocal({globalX, globalY}) : Point(globalX, globalY);
}

Point Touch::getPreviousLocation(const DisplayObject* space) const {
    return space ? space->globalToLocal({previousGlobalX, previousGlobalY}) : Point(previousGlobalX, previousGlobalY);
}

// Both points use the transform that space has now: 10 stage units in a space scaled by 2 come out
// as 5.
Point Touch::getMovement(const DisplayObject* space) const { return getLocation(space) - getPreviousLocation(space); }

bool Touch::isTouching(const DisplayObject* object) const {
    if (!target || !object) return false;
    if (target.get() == object) return true;
    // Only a container can have the target below it; for other objects the identity test above was
    // decisive.
    auto* c = dynamic_cast<const DisplayObjectContainer*>(object);
    return c && c->contains(target.get());
}

std::vector<const Touch*> TouchEvent::getTouches(const DisplayObject* target, std::optional<TouchPhase> phase) const {
    std::vector<const Touch*> out;
    // The pointers lead into the event's own list, so they must not outlive the event.
    for (auto& t : touches_)
        if (t.isTouching(target) && (!phase || t.phase == *phase)) out.push_back(&t);
    return out;
}

const Touch* TouchEvent::getTouch(const DisplayObject* target, std::optional<TouchPhase> phase, int id) const {
    // A negative id matches every touch.
    for (auto& t : touches_)
        if (t.isTouching(target) && (!phase || t.phase == *phase) && (id < 0 || t.id == id)) return &t;
    return nullptr;
}

}  // namespace platform
