/*
 * Registers with the loop, and deregisters only while the loop still exists.
 */
#include "core/LoopWatch.h"

namespace rabbit {

LoopWatch::LoopWatch(platform::EventLoop& loop) : loop_(&loop) { loop.addSource(this); }

LoopWatch::~LoopWatch() {
    if (loop_) loop_->removeSource(this);
}

}  // namespace rabbit
