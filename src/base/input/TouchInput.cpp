/*
 * Turns display touch notices into a state that is polled step by step. Notices pass from
 * onTouchEvent to onTouch, which changes the points and the raw down flag at once. The polled
 * flags and the history change only in update(), so they stay steady between two calls of it.
 */
#include "input/TouchInput.h"

#include <cstdio>

#include "platform/display/DisplayEvents.h"
#include "platform/display/DisplayObject.h"
#include "platform/runtime/Log.h"
#include "utils/isTouchableInStage.h"

namespace rabbit {

TouchInput::TouchInput(const std::shared_ptr<platform::DisplayObject>& listener) : listener_(listener) {
    platform::DisplayObject* watched = listener.get();
    // The callback holds bare pointers to this object and to the listener, so dispose() must
    // remove it before this object goes.
    touchListener_ = listener->addEventListener(platform::DisplayEvents::TOUCH,
                                                [this, watched](platform::Event& e) { onTouchEvent(e, *watched); });
}

void TouchInput::onTouchEvent(platform::Event& e, const platform::DisplayObject& watched) {
    auto* event = dynamic_cast<platform::TouchEvent*>(&e);
    if (!event) return;
    // Only the first touch of each notice counts.
    const platform::Touch* t = event->getTouch(&watched);
    if (!t) return;
    Phase phase = t->phase == platform::TouchPhase::Began   ? Phase::Began
                  : t->phase == platform::TouchPhase::Moved ? Phase::Moved
                  : t->phase == platform::TouchPhase::Ended ? Phase::Ended
                                                            : Phase::Other;
    platform::Point local = t->getLocation(&watched);
    onTouch(phase, {local.x, local.y}, {t->globalX, t->globalY});
}

TouchInput::~TouchInput() { TouchInput::dispose(); }

void TouchInput::addCanceller(const std::shared_ptr<platform::DisplayObject>& target) {
    std::weak_ptr<platform::DisplayObject> weak = target;
    addCanceller([weak](Point screen) {
        auto o = weak.lock();
        // A target that is gone, disposed or untouchable cancels nothing; its entry stays in the
        // list until dispose().
        if (!o || o->isDisposed() || !isTouchableInStage(o.get())) return false;
        return o->hitTest(o->globalToLocal({screen.x, screen.y}), true) != nullptr;
    });
}

void TouchInput::onTouch(Phase phase, Point local, Point screen) {
    switch (phase) {
        case Phase::Began:
            // Both points are set even when a canceller then refuses the touch.
            head_ = touch_ = local;
            rawDown_ = true;
            for (auto& cancels : cancellers_) {
                if (cancels && cancels(screen)) {
                    rawDown_ = false;
                    if (platform::Log::enabled(platform::Log::Level::Debug)) {
                        char where[64];
                        std::snprintf(where, sizeof where, "(%g, %g)", screen.x, screen.y);
                        platform::Log::debug(std::string("[TouchInput] touch cancelled at ") + where);
                    }
                    break;
                }
            }
            break;
        case Phase::Moved:
            // The raw flag is left alone, so a refused touch stays up however far it moves.
            touch_ = local;
            break;
        case Phase::Ended:
            rawDown_ = false;
            break;
        case Phase::Other:
            break;
    }
}

// With the raw flag down for two updates and then up, press reads true, false, false and release
// reads false, false, true.
void TouchInput::update() {
    if (rawDown_) {
        press_ = !down_;
        release_ = false;
        down_ = true;
    } else {
        // Must read down_ before it is cleared below, or the release edge would be lost.
        release_ = down_;
        if (down_) history_.clear();
        press_ = false;
        down_ = false;
    }
    if (down_) {
        history_.push_front(touch_);
        // The push comes first, so a 60th point drops the oldest and at most 59 remain.
        if (history_.size() >= HISTORY_RECORD_LENGTH) history_.pop_back();
    }
}

TouchInput::Point TouchInput::history(std::size_t frame) const {
    if (history_.empty()) return touch_;
    return frame < history_.size() ? history_[frame] : history_.back();
}

void TouchInput::addCanceller(Canceller canceller) { cancellers_.push_back(std::move(canceller)); }

void TouchInput::dispose() {
    // A second call finds no listener and an id of 0, so the destructor may follow an explicit
    // dispose().
    if (auto l = listener_.lock(); l && touchListener_) l->removeEventListener(touchListener_);
    touchListener_ = 0;
    listener_.reset();
    history_.clear();
    cancellers_.clear();
    head_ = touch_ = Point{};
    down_ = press_ = release_ = rawDown_ = false;
}

}  // namespace rabbit
