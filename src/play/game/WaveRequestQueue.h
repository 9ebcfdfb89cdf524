// WaveRequestQueue: the water dips waiting to reach the surface: a prior dip takes the head, each
// step every dip ages and grows, the expired ones drop out, and a few are handed over from the head.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "game/WaveRequest.h"

namespace rabbit {

class WaveRequestQueue {
public:
    // Appends the dip; a prior one also replaces the head (an empty queue simply gets it twice).
    void add(const WaveRequest& request, bool prior);
    // One step: every dip ages (life - 1, not below 0) and grows; the expired ones are dropped;
    // then at most `max` are taken from the head and handed to `deliver`.
    void step(std::size_t max, const std::function<void(const WaveRequest&)>& deliver);
    // The camera moved: the dips move with the world.
    void scroll(double dx, double dy);
    const std::deque<WaveRequest>& requests() const { return requests_; }
    std::size_t size() const { return requests_.size(); }

private:
    std::deque<WaveRequest> requests_;
};

}  // namespace rabbit
