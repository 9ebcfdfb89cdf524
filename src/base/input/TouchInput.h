// TouchInput: the first touch on one display object as a state polled once per frame or game
// step: down, the press and release edges, where the touch began, where it is now, and the
// recent positions, newest first.
//
// Touch notices reach it through onTouch(); update() turns the raw state into the polled one.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/EventDispatcher.h"

namespace platform {
class DisplayObject;
class Event;
}

namespace rabbit {

class TouchInput {
public:
    struct Point {
        double x = 0, y = 0;
        bool operator==(const Point&) const = default;
    };
    enum class Phase { Began, Moved, Ended, Other };
    // Answers whether a screen point hits a visible, touchable part of some object on which a
    // touch must not count.
    using Canceller = std::function<bool(Point screenPoint)>;

    // The history keeps fewer points than this: one is dropped as soon as the count reaches it.
    static constexpr std::size_t HISTORY_RECORD_LENGTH = 60;

    // Watches the touch notices that reach `listener` (touches on it and on its children).
    explicit TouchInput(const std::shared_ptr<platform::DisplayObject>& listener);
    // Fed through onTouch only.
    TouchInput() = default;
    virtual ~TouchInput();
    TouchInput(const TouchInput&) = delete;
    TouchInput& operator=(const TouchInput&) = delete;

    // One notice of the watched object's first touch: its point in the object's coordinates and
    // on the screen.
    void onTouch(Phase phase, Point local, Point screen);
    // A display tree's touch notice as it reaches `watched` (an owner that listens itself: an
    // object that cannot hand out a shared handle to itself yet).
    void onTouchEvent(platform::Event& event, const platform::DisplayObject& watched);

    // Moves the raw state into the polled state and records the history.
    void update();
    // The point `frame` updates back (0 the newest); at or beyond the length the oldest one; on an
    // empty history the current touch point.
    Point history(std::size_t frame) const;
    std::size_t getHistoryLength() const { return history_.size(); }
    void addCanceller(Canceller canceller);
    // A touch that begins on a visible, touchable part of `target` is not taken.
    void addCanceller(const std::shared_ptr<platform::DisplayObject>& target);
    // Stops watching and drops the points, the history and the cancellers.
    virtual void dispose();

    const Point& head() const { return head_; }
    const Point& touch() const { return touch_; }
    bool down() const { return down_; }
    bool press() const { return press_; }
    bool release() const { return release_; }

private:
    Point head_;
    Point touch_;
    bool down_ = false;
    bool press_ = false;
    bool release_ = false;
    bool rawDown_ = false;
    std::deque<Point> history_;
    std::vector<Canceller> cancellers_;
    std::weak_ptr<platform::DisplayObject> listener_;
    platform::EventDispatcher::ListenerId touchListener_ = 0;
};

}  // namespace rabbit
