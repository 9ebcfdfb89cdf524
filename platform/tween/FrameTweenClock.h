// FrameTweenClock: the tween clock moved by the event loop's frames. Each frame it moves time
// tweens by the time the loop's clock moved since the previous frame and frame-count tweens by
// one frame. While it lives it is TweenClock::current(), the clock Tween::play() uses.
#pragma once

#include "platform/runtime/EventLoop.h"
#include "platform/tween/TweenClock.h"

namespace platform {

class FrameTweenClock : public TweenClock {
public:
    // Above the scenes' updates (priority 0), so a scene sees this frame's tweened values.
    static constexpr int FRAME_PRIORITY = 1;

    explicit FrameTweenClock(EventLoop& loop, int priority = FRAME_PRIORITY);
    ~FrameTweenClock() override;

private:
    void onFrame();

    EventLoop& loop_;
    EventLoop::FrameListenerId listener_;
    double lastFrameMs_;
};

}  // namespace platform
