// TitleInputManager: turns the touch notices of the title's background layer into the title
// rabbit's presses, releases, taps, swipes and pinches, tested against the current label's hit
// parts in rabbit space.
#pragma once

#include <memory>
#include <vector>

#include "platform/display/DisplayEvents.h"
#include "platform/runtime/CancelToken.h"
#include "scene/title/rabbit/Disposer.h"
#include "scene/title/rabbit/HitBounds.h"
#include "scene/title/rabbit/TitleInputHolder.h"

namespace platform {
class DisplayObject;
}

namespace rabbit {

class ITitleInputManagerListener;
class IStepLayerPosition;

class TitleInputManager {
public:
    // More than this many units in one frame is a swipe (compared as squares).
    static constexpr double SWIPE_LENGTH_MIN = 40;
    // A change of the fingers' distance of more than this between two notices is a pinch.
    static constexpr double PINCH_LENGTH = 50;

    TitleInputManager(std::shared_ptr<platform::DisplayObject> dispatcher, const IStepLayerPosition& background);
    ~TitleInputManager();
    TitleInputManager(const TitleInputManager&) = delete;
    TitleInputManager& operator=(const TitleInputManager&) = delete;

    void setListener(std::weak_ptr<ITitleInputManagerListener> touchListener) { touchListener_ = std::move(touchListener); }
    void setHitBoundsList(std::vector<HitBounds> hitBoundsList, HitBounds baseHitBounds);
    TitleInputHolder& getInputHolder() { return inputHolder_; }
    const std::vector<HitBounds>& hitBoundsList() const { return hitBoundsList_; }
    const HitBounds& baseHitBounds() const { return baseHitBounds_; }
    // Once per frame: the holder's update, then the swipe check.
    void update();
    void dispose() { disposer_.dispose(); }

private:
    void onTouch(const platform::TouchEvent& event);
    void singleTouch(const platform::Touch& touch);
    void twoTouches(const platform::Touch& first, const platform::Touch& second);
    platform::Point toRabbitSpace(const platform::Touch& touch) const;
    std::shared_ptr<ITitleInputManagerListener> listener() const { return touchListener_.lock(); }

    std::weak_ptr<platform::DisplayObject> dispatcher_;
    const IStepLayerPosition& background_;
    std::weak_ptr<ITitleInputManagerListener> touchListener_;
    TitleInputHolder inputHolder_;
    std::vector<HitBounds> hitBoundsList_;
    HitBounds baseHitBounds_;
    Disposer disposer_;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
