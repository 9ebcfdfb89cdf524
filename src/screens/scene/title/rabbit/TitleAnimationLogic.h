// TitleAnimationLogic: the title rabbit as the title scene holds it: its clip on the "REEL_TITLE"
// timeline, the state installed now, driven once per frame and told the scene's notices, the
// gesture input on the scene's background layer and the area menu's drags.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/CancelToken.h"
#include "scene/title/rabbit/AnimationState.h"
#include "scene/title/rabbit/AnimationStateCommonHolder.h"
#include "scene/title/rabbit/Disposer.h"

namespace platform {
class DisplayObject;
class EventDispatcher;
class Timeline;
class TimelineClip;
}

namespace rabbit {

class IStepLayerPosition;
class TitleAnimationViewManager;

class TitleAnimationLogic {
public:
    // The clip's frame rate.
    static constexpr int FPS = 60;
    // Frames before the rabbit falls asleep, and the idle time between lazy motions (base and
    // random share).
    static constexpr int SLEEP_COUNT = 1800;
    static constexpr int LAZY_COUNT_BASE = 180;
    static constexpr int LAZY_COUNT_RANDOM = 180;
    // The area menu's notices of a drag.
    static constexpr const char* AREA_MENU_BEGAN = "began";
    static constexpr const char* AREA_MENU_MOVED = "moved";
    static constexpr const char* AREA_MENU_ENDED = "ended";
    // Frames the two scrubbed sequences must reach beyond the frame shown once they are set.
    static constexpr int TAIL_DRAG_REACH = 99;
    static constexpr int OBSERVATION_REACH = 198;

    // `dispatcher`: the display object whose touches are the rabbit's (the scene's background
    // layer); `background`: the scenery, whose step layer carries rabbit space; `areaMenu`: the
    // dispatcher of the area menu's drag notices. A timeline that lacks a sequence the states play
    // (or whose scrubbed sequences are too short) throws, naming it.
    TitleAnimationLogic(std::shared_ptr<const platform::Timeline> timeline, std::shared_ptr<platform::DisplayObject> dispatcher,
                        const IStepLayerPosition& background, std::shared_ptr<platform::EventDispatcher> areaMenu);
    ~TitleAnimationLogic();
    TitleAnimationLogic(const TitleAnimationLogic&) = delete;
    TitleAnimationLogic& operator=(const TitleAnimationLogic&) = delete;

    // Throws a platform::Error ("TimelineError") naming every sequence the timeline lacks.
    static void checkTimeline(const platform::Timeline& timeline);

    // The caller puts it in its display list and disposes it; the logic never does.
    const std::shared_ptr<platform::TimelineClip>& getReelClip() const { return clip_; }
    void initializeTitle();
    void initializeAreaSelect();
    void initializeSetting();
    // Once per frame, with the scene's current state.
    void update(const std::string& titleSceneKind);
    void changeState(std::shared_ptr<AnimationState> state);

    void titleTapHandler();
    void titleToAreaSelectHandler();
    void titleBackHandler();
    void settingToAreaSelectHandler();
    void areaTapHandler();

    // Ends the rabbit for good: update and the notices do nothing afterwards.
    void disposeWithTextures();

    const std::shared_ptr<AnimationState>& state() const { return state_; }
    AnimationStateCommonHolder& commonHolder() { return commonHolder_; }
    TitleAnimationViewManager& viewManager() { return *viewManager_; }

private:
    void install(std::shared_ptr<AnimationState> state);
    void view_sequenceEndHandler();
    // Calls the state installed now, held for the call: the call may install another.
    template <class F> void toState(F handler) {
        auto s = state_;
        ((*s).*handler)();
    }

    std::shared_ptr<platform::TimelineClip> clip_;
    const IStepLayerPosition& background_;
    std::weak_ptr<platform::EventDispatcher> areaMenu_;
    std::unique_ptr<TitleAnimationViewManager> viewManager_;
    std::shared_ptr<AnimationState> state_;
    Disposer disposer_;
    AnimationStateCommonHolder commonHolder_;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
