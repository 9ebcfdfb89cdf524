// The names and event classes of the display tree: tree membership, frames, touches, buttons.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/runtime/Event.h"

namespace platform {

class DisplayObject;

namespace DisplayEvents {
// Bubbling; dispatched on a child when it was added to or removed from a container.
inline constexpr const char* ADDED = "added";
inline constexpr const char* REMOVED = "removed";
// Dispatched on every object of a subtree that joins or leaves a stage.
inline constexpr const char* ADDED_TO_STAGE = "addedToStage";
inline constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
// Every frame of a running tree, on every object of its stage (EnterFrameEvent).
inline constexpr const char* ENTER_FRAME = "enterFrame";
// Bubbling TouchEvent on the object under a touch.
inline constexpr const char* TOUCH = "touch";
// Bubbling; a button was tapped.
inline constexpr const char* TRIGGERED = "triggered";
// A clip reached its last frame; a texture finished loading.
inline constexpr const char* COMPLETE = "complete";
// On a display tree: its root exists (later turn after construction).
inline constexpr const char* ROOT_CREATED = "rootCreated";
// On a display tree: the GPU context was created anew; resources have been rebuilt.
inline constexpr const char* CONTEXT_CREATED = "contextCreated";
// On a stage: its size changed.
inline constexpr const char* RESIZE = "resize";
}  // namespace DisplayEvents

class EnterFrameEvent : public Event {
public:
    explicit EnterFrameEvent(double passedTime) : Event(DisplayEvents::ENTER_FRAME), passedTime_(passedTime) {}
    // Seconds since the previous frame of the tree.
    double passedTime() const { return passedTime_; }

private:
    double passedTime_;
};

enum class TouchPhase { Hover, Began, Moved, Stationary, Ended };

const char* toString(TouchPhase phase);

// One finger (or the mouse) on a stage. Positions are in stage coordinates.
class Touch {
public:
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    double globalX = 0;
    double globalY = 0;
    double previousGlobalX = 0;
    double previousGlobalY = 0;
    // Seconds on the runtime's clock.
    double timestamp = 0;
    int tapCount = 0;
    // The object the touch began on (or hovers over); it keeps the touch until it ends.
    std::shared_ptr<DisplayObject> target;

    // The position in the coordinates of that object (stage coordinates for null).
    Point getLocation(const DisplayObject* space) const;
    Point getPreviousLocation(const DisplayObject* space) const;
    Point getMovement(const DisplayObject* space) const;
    // Whether the touch's target is the object or one of its descendants.
    bool isTouching(const DisplayObject* object) const;
};

class TouchEvent : public Event {
public:
    explicit TouchEvent(std::vector<Touch> touches)
        : Event(DisplayEvents::TOUCH), touches_(std::move(touches)) {
        setBubbles(true);
    }
    // Every touch that is active on the stage (changed or not).
    const std::vector<Touch>& touches() const { return touches_; }
    // The touches whose target is the object or inside it, optionally of one phase.
    std::vector<const Touch*> getTouches(const DisplayObject* target, std::optional<TouchPhase> phase = std::nullopt) const;
    // The first such touch (optionally of a phase and id), or null.
    const Touch* getTouch(const DisplayObject* target, std::optional<TouchPhase> phase = std::nullopt,
                          int id = -1) const;
    // Whether any touch of the event concerns the object.
    bool interactsWith(const DisplayObject* target) const { return getTouch(target) != nullptr; }

private:
    std::vector<Touch> touches_;
};

}  // namespace platform
