// TweenClock: moves the tweens played on it. A plain TweenClock moves only when its owner
// advances it (a hand-stepped clock); FrameTweenClock moves with the event loop's frames and is
// "the tween clock" that Tween::play() uses.
//
// Time tweens move by seconds and frame-count tweens by frames; one step() is one frame of play:
// Tween::STEP_SECONDS and one frame. Tweens played during a tick first move on the next tick.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

namespace detail {
class TweenNode;
}

class TweenClock {
public:
    TweenClock();
    virtual ~TweenClock();
    TweenClock(const TweenClock&) = delete;
    TweenClock& operator=(const TweenClock&) = delete;

    // The innermost live FrameTweenClock; throws when there is none.
    static TweenClock& current();
    static TweenClock* currentOrNull();

    // Moves time tweens by seconds; frame-count tweens stay.
    void advance(double seconds);
    // Moves frame-count tweens by frames; time tweens stay.
    void advanceFrames(double frames = 1);
    // One frame of play: both kinds move.
    void step();
    // Both at once: what one frame of the loop does.
    void tick(double seconds, double frames);

    // Tweens playing or paused on this clock.
    std::size_t activeCount() const;
    // Stops every tween of this clock; no completion runs.
    void stopAll();

protected:
    // Makes this the clock current() answers until it is destroyed (clocks nest like a stack).
    void makeCurrent();

private:
    friend class detail::TweenNode;
    void attach(std::shared_ptr<detail::TweenNode> node);
    void detach(detail::TweenNode* node);
    void compact();

    std::vector<std::shared_ptr<detail::TweenNode>> nodes_;
    int ticking_ = 0;
    bool dirty_ = false;
    // Tweens remember their clock through this; it reads null once the clock is gone.
    std::shared_ptr<TweenClock*> self_;
    bool current_ = false;
    TweenClock* previous_ = nullptr;
};

}  // namespace platform
