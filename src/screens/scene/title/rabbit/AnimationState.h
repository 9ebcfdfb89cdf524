// AnimationState: one state of the title rabbit: its lock and place, the moves the title scene's
// state drives, the warp off either side of the strip, and the hooks its subclasses fill.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Geometry.h"
#include "scene/title/rabbit/AnimationStateLockKind.h"
#include "scene/title/rabbit/AnimationStatePlaceKind.h"
#include "scene/title/rabbit/Disposer.h"
#include "scene/title/rabbit/ITitleInputManagerListener.h"

namespace rabbit {

struct AnimationStateCommonHolder;
class TitleAnimationViewManager;
class TitleInputHolder;

class AnimationState : public ITitleInputManagerListener {
public:
    using ChangeStateFunc = std::function<void(std::shared_ptr<AnimationState>)>;

    // Beyond these the rabbit has left the screen on that side of the strip.
    static constexpr double WARP_LEFT = 680;
    static constexpr double WARP_RIGHT = 2830;

    AnimationState(AnimationStateLockKind lockKind, AnimationStatePlaceKind placeKind);
    ~AnimationState() override;
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void setVital(ChangeStateFunc changeStateFunc, TitleAnimationViewManager* viewManager,
                  AnimationStateCommonHolder* commonHolder);
    // A state of another place than the last one puts the rabbit at its own place.
    void adjustPlace();
    void setNeedWarp() { isNeedWarp_ = true; }
    bool isNeedWarp() const { return isNeedWarp_; }
    void dispose() { disposer_.dispose(); }

    // Once per frame: the warp check, the scene's moves, the state's own task and step.
    void update(const std::string& titleSceneKind, TitleInputHolder& inputHolder);
    bool canRabbitManipulate() const;
    bool canRabbitMove() const;

    AnimationStateLockKind lockKind() const { return lockKind_; }
    AnimationStatePlaceKind placeKind() const { return placeKind_; }
    int frameCount() const { return frameCount_; }
    bool isDragAreaMenu() const { return isDragAreaMenu_; }

    virtual void areaMenu_touchBeganHandler() { isDragAreaMenu_ = true; }
    virtual void areaMenu_touchMoveHandler() {}
    void areaMenu_touchEndHandler();

    virtual void initialize() {}
    virtual void view_sequenceEndHandler() {}

    // The title scene's notices.
    virtual void titleTapHandler() {}
    virtual void titleToAreaSelectHandler() {}
    virtual void titleBackHandler() {}
    virtual void settingToAreaSelectHandler() {}
    virtual void areaTapHandler() {}

    void normalTapHandler(const std::string&) override {}
    void downHandler(TitleInputHolder&) override {}
    // Every release ends a pick-up's readiness, whichever state takes it; then the state's own hook.
    void upHandler() final;
    void swipeHandler(TitleInputHolder&, double) override {}
    void pinchInHandler() override {}
    void pinchOutHandler() override {}

    // What the scene's state strings show (the loop back reads the two visibilities).
    static bool titleVisible(const std::string& titleSceneKind);
    static bool areaSelectVisible(const std::string& titleSceneKind);

protected:
    void changeState(std::shared_ptr<AnimationState> state);
    // Returns true when it has changed the state.
    virtual bool taskState_(const std::string&) { return false; }
    virtual void update_(TitleInputHolder&) {}
    virtual void areaMenu_touchEndHandler_() {}
    virtual void upHandler_() {}

    void changeViewLabel(const std::string& label, const std::vector<std::string>& hitAreaList = {});
    void hideView();
    int getViewCurrentFrame() const;
    void setViewFrame(int frame, bool play);
    void viewLoop();
    void viewStop();
    void viewMove(double x, double y);
    void viewMatrix(const platform::Matrix& matrix);
    void viewSetPlaceAreaSelect();
    // At a sequence's end: the loop's label the first time, then the loop again.
    void playIntoLoop(const std::string& loopLabel);
    double getViewX() const;
    double getViewY() const;

    // Reports one of the rabbit's achievements to the game service; nobody waits for it.
    static void reportAchievement(const char* achievement);
    AnimationStateCommonHolder& commonHolder() const { return *commonHolder_; }
    TitleAnimationViewManager& viewManager() const { return *viewManager_; }

    Disposer disposer_;

private:
    AnimationStateLockKind lockKind_;
    AnimationStatePlaceKind placeKind_;
    bool isNeedWarp_ = false;
    int frameCount_ = 0;
    ChangeStateFunc changeStateFunc_;
    TitleAnimationViewManager* viewManager_ = nullptr;
    AnimationStateCommonHolder* commonHolder_ = nullptr;
    bool isDragAreaMenu_ = false;
};

}  // namespace rabbit
