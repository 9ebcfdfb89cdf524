#include "platform/tween/FrameTweenClock.h"

#include <algorithm>

namespace platform {

FrameTweenClock::FrameTweenClock(EventLoop& loop, int priority) : loop_(loop), lastFrameMs_(loop.now()) {
    listener_ = loop_.addFrameListener([this] { onFrame(); }, priority);
    makeCurrent();
}

FrameTweenClock::~FrameTweenClock() { loop_.removeFrameListener(listener_); }

void FrameTweenClock::onFrame() {
    double now = loop_.now();
    double seconds = std::max(0.0, now - lastFrameMs_) / 1000.0;
    lastFrameMs_ = now;
    tick(seconds, 1);
}

}  // namespace platform
