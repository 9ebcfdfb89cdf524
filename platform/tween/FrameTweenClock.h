// FrameTweenClock: the tween clock moved by the event loop's frames. Each frame it moves time
// tweens by the time the loop's clock moved since the previous frame and frame-count tweens by
// one frame. While it lives it is TweenClock::current(), the clock Tween::play() uses.
#pragma once

#include "platform/runtime/EventLoop.h"
#include "platform/tween/TweenClock.h"

namespace platform {

class FrameTweenClock : public TweenClock {
public:
    // In the frame's tween phase, before the scenes: a scene sees this frame's tweened values.
    explicit FrameTweenClock(EventLoop& loop);

private:
    void onFrame();

    EventLoop& loop_;
    double lastFrameMs_;
    // Its frame listener goes with it.
    Lifetime lifetime_;
};

}  // namespace platform
