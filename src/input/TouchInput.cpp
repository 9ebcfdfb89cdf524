/*
 * Turns touch events into per-frame flags. onTouch() records the position and the raw state;
 * update() compares that state with the previous frame's to set press, down and release, and feeds
 * the position history.
 */
#include "input/TouchInput.h"

#include <cstdio>

namespace rabbit {

void TouchInput::onTouch(Phase phase, Point local, Point screen) {
    switch (phase) {
        case Phase::Began:
            head_ = touch_ = local;
            rawDown_ = true;
            // The first canceller that claims the touch ends the search, and update() then sees no
            // press from it.
            for (auto& cancels : cancellers_) {
                if (cancels && cancels(screen)) {
                    rawDown_ = false;
                    std::fprintf(stderr, "[TouchInput] touch cancelled at (%g, %g)\n", screen.x, screen.y);
                    break;
                }
            }
            break;
        case Phase::Moved:
            touch_ = local;
            break;
        case Phase::Ended:
            rawDown_ = false;
            break;
        case Phase::Other:
            break;
    }
}

void TouchInput::update() {
    if (rawDown_) {
        // Read before down_ is set, so it holds for just the first update of a touch.
        press_ = !down_;
        release_ = false;
        down_ = true;
    } else {
        release_ = down_;
        if (down_) history_.clear();
        press_ = false;
        down_ = false;
    }
    if (down_) {
        history_.push_front(touch_);
        if (history_.size() >= HISTORY_RECORD_LENGTH) history_.pop_back();
    }
}

TouchInput::Point TouchInput::history(std::size_t frame) const {
    if (history_.empty()) return touch_;
    // Frame 0 is the newest position; a frame beyond the record gives the oldest one kept.
    return frame < history_.size() ? history_[frame] : history_.back();
}

void TouchInput::addCanceller(Canceller canceller) { cancellers_.push_back(std::move(canceller)); }

void TouchInput::dispose() {
    history_.clear();
    cancellers_.clear();
    head_ = touch_ = Point{};
    down_ = press_ = release_ = rawDown_ = false;
}

}  // namespace rabbit
