/*
 * Ages and grows the waiting dips, drops the expired ones, then hands over from the head. A dip
 * dies on the step its life reaches 0, so one queued with the default life of 6 can be delivered
 * in its first five steps.
 */
#include "game/WaveRequestQueue.h"

#include <algorithm>

namespace rabbit {

void WaveRequestQueue::add(const WaveRequest& request, bool prior) {
    if (prior) {
        if (requests_.empty()) {
            requests_.push_back(request);
        } else {
            requests_.front() = request;
        }
    }
    requests_.push_back(request);
}

void WaveRequestQueue::step(std::size_t max, const std::function<void(const WaveRequest&)>& deliver) {
    for (auto& r : requests_) {
        r.life = std::max(r.life - 1, 0);
        r.width += WaveRequest::WAVE_WIDTH_DELTA;
        r.height += WaveRequest::WAVE_HEIGHT_DELTA;
    }
    std::erase_if(requests_, [](const WaveRequest& r) { return r.life == 0; });
    for (std::size_t n = 0; n < max && !requests_.empty(); ++n) {
        // Copied and popped before the call, so `deliver` may add dips without disturbing this
        // one.
        WaveRequest r = requests_.front();
        requests_.pop_front();
        deliver(r);
    }
}

void WaveRequestQueue::scroll(double dx, double dy) {
    for (auto& r : requests_) {
        r.x -= dx;
        r.y -= dy;
    }
}

}  // namespace rabbit
