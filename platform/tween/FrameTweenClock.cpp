/*
 * Measures the time between frames on the loop's clock, never below 0, and ticks the tweens with
 * it.
 */
#include "platform/tween/FrameTweenClock.h"

#include <algorithm>

namespace platform {

FrameTweenClock::FrameTweenClock(EventLoop& loop) : loop_(loop), lastFrameMs_(loop.now()) {
    loop_.addFrameListener(FramePhase::Tweens, lifetime_.token(), [this] { onFrame(); });
    makeCurrent();
}

void FrameTweenClock::onFrame() {
    double now = loop_.now();
    double seconds = std::max(0.0, now - lastFrameMs_) / 1000.0;
    // Stored before the tick, so a throwing callback can't make this interval count twice.
    lastFrameMs_ = now;
    tick(seconds, 1);
}

}  // namespace platform
