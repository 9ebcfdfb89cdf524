/*
 * Sorts the touches of one display layer into press, release, tap, swipe and pinch calls on a
 * weakly held listener. Touch events choose between the one-finger and two-finger paths, while
 * swipes are looked for separately in update(). The paths share inputHolder_, which carries the
 * press, the pinch and the last distance from one call to the next. Points are moved into rabbit
 * space before they meet the hit bounds, so the bounds given to setHitBoundsList() must be in that
 * space too.
 */
#include "scene/title/rabbit/TitleInputManager.h"

#include <cmath>
#include <optional>
#include <string>

#include "platform/display/DisplayObject.h"
#include "scene/title/rabbit/IStepLayerPosition.h"
#include "scene/title/rabbit/ITitleInputManagerListener.h"

namespace rabbit {

using platform::TouchPhase;

// The background is kept by reference and must outlive this object; the dispatcher is held weakly.
// The callback captures this, so it is tied to lifetime_, which dispose() ends.
TitleInputManager::TitleInputManager(std::shared_ptr<platform::DisplayObject> dispatcher, const IStepLayerPosition& background)
    : dispatcher_(dispatcher), background_(background) {
    dispatcher->addEventListener(platform::DisplayEvents::TOUCH, lifetime_.token(), [this](platform::Event& e) {
        if (auto* touch = dynamic_cast<platform::TouchEvent*>(&e)) onTouch(*touch);
    });
    disposer_.add([this] { lifetime_.end(); });
}

TitleInputManager::~TitleInputManager() { dispose(); }

void TitleInputManager::setHitBoundsList(std::vector<HitBounds> hitBoundsList, HitBounds baseHitBounds) {
    hitBoundsList_ = std::move(hitBoundsList);
    baseHitBounds_ = std::move(baseHitBounds);
}

void TitleInputManager::update() {
    inputHolder_.update();
    if (!inputHolder_.canSwipe()) return;
    double dx = inputHolder_.diffX(), dy = inputHolder_.diffY();
    // The comparison is strict: a move of (24, 32) gives 1600 and is no swipe, while (30, 30)
    // gives 1800 and is one.
    if (dx * dx + dy * dy <= SWIPE_LENGTH_MIN * SWIPE_LENGTH_MIN) return;
    // A fling that has left the rabbit keeps the press's one swipe for later.
    if (!baseHitBounds_.bounds.contains(inputHolder_.nowX(), inputHolder_.nowY())) return;
    inputHolder_.afterSwipe();
    if (auto l = listener()) l->swipeHandler(inputHolder_, std::atan2(dy, dx));
}

// Only x is shifted, by the step layer's current position: a touch at x 500 with the layer at 120
// becomes 380.
platform::Point TitleInputManager::toRabbitSpace(const platform::Touch& touch) const {
    auto dispatcher = dispatcher_.lock();
    platform::Point p = touch.getLocation(dispatcher.get());
    return {p.x - background_.getStepLayerX(), p.y};
}

void TitleInputManager::onTouch(const platform::TouchEvent& event) {
    auto dispatcher = dispatcher_.lock();
    auto touches = event.getTouches(dispatcher.get());
    if (touches.empty()) return;
    std::vector<const platform::Touch*> held;
    for (const auto* t : touches) {
        if (t->phase == TouchPhase::Hover) continue;
        // A release goes out alone, even beside fingers that are still down.
        if (t->phase == TouchPhase::Ended) {
            held = {t};
            break;
        }
        held.push_back(t);
        if (held.size() == 2) break;
    }
    if (held.size() == 1) singleTouch(*held[0]);
    else if (held.size() == 2) twoTouches(*held[0], *held[1]);
}

void TitleInputManager::singleTouch(const platform::Touch& touch) {
    inputHolder_.endPinch();
    if (touch.phase == TouchPhase::Hover || touch.phase == TouchPhase::Stationary) return;
    platform::Point p = toRabbitSpace(touch);
    inputHolder_.setNowPoint(p.x, p.y);
    std::vector<std::string> areas;
    for (const auto& h : hitBoundsList_)
        if (h.bounds.contains(p)) areas.push_back(h.name);
    std::optional<std::string> mainArea;
    // The first match wins, so the order of the hit bounds list decides between overlapping parts.
    if (!areas.empty()) mainArea = areas.front();
    if (touch.phase == TouchPhase::Began) {
        inputHolder_.startDown(std::move(areas), mainArea);
        if (auto l = listener()) l->downHandler(inputHolder_);
    } else if (touch.phase == TouchPhase::Ended) {
        // A tap needs the release to have the same main area as the press. It is worked out before
        // endDown() closes the press, and is reported ahead of upHandler().
        bool tap = inputHolder_.tapWait() && mainArea && mainArea == inputHolder_.mainArea();
        if (auto l = listener(); l && tap) l->normalTapHandler(*mainArea);
        inputHolder_.endDown();
        if (auto l = listener()) l->upHandler();
    }
}

// Starting a pinch needs the fingers' midpoint inside the base bounds; a running pinch is not
// tested again. The first notice just stores the distance. After that, 200 shrinking to 140 gives
// 60, a pinch in, and 200 growing to 260 gives -60, a pinch out.
void TitleInputManager::twoTouches(const platform::Touch& first, const platform::Touch& second) {
    platform::Point a = toRabbitSpace(first), b = toRabbitSpace(second);
    inputHolder_.tapWaitEnd();
    bool under = inputHolder_.getIsPinch();
    if (!under) {
        if (!baseHitBounds_.bounds.contains((a.x + b.x) / 2, (a.y + b.y) / 2)) return;
        inputHolder_.startPinch();
    }
    double length = std::hypot(a.x - b.x, a.y - b.y);
    double change = under ? inputHolder_.getLastPinchLength() - length : 0;
    inputHolder_.setLastPinchLength(length);
    if (change > PINCH_LENGTH) {
        if (auto l = listener()) l->pinchInHandler();
    } else if (change < -PINCH_LENGTH) {
        if (auto l = listener()) l->pinchOutHandler();
    }
}

}  // namespace rabbit
