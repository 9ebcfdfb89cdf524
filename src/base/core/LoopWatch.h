// LoopWatch: the loop a run state listens on, forgotten when the loop closes first. A run can end
// after its loop (a test's fresh run ends once the test's loop has gone); what it removes from
// the loop then is removed only while the loop still exists.
#pragma once

#include "platform/runtime/EventLoop.h"

namespace rabbit {

class LoopWatch : public platform::EventLoop::Source {
public:
    explicit LoopWatch(platform::EventLoop& loop);
    ~LoopWatch() override;
    LoopWatch(const LoopWatch&) = delete;
    LoopWatch& operator=(const LoopWatch&) = delete;

    // The loop while it exists, else null.
    platform::EventLoop* loop() const { return loop_; }

    void poll() override {}
    void loopClosed() override { loop_ = nullptr; }

private:
    platform::EventLoop* loop_;
};

}  // namespace rabbit
