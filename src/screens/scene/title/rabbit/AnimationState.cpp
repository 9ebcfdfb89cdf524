/*
 * Drives one state of the rabbit per frame and forwards its drawing calls to the view manager. A
 * table turns the title scene's state name into flags, and update() uses them to pick a follow-up
 * state before the subclass's own hooks get their turn. A change goes out through the callback
 * given to setVital(), which must be called before the state is placed or updated. The view
 * manager and the common holder are borrowed, and the holder carries the last place from one state
 * to the next.
 */
#include "scene/title/rabbit/AnimationState.h"

#include <array>

#include "core/AchievementID.h"
#include "core/GameService.h"
#include "scene/title/rabbit/AnimationStateCommonHolder.h"
#include "scene/title/rabbit/AreaSelectToTitleState.h"
#include "scene/title/rabbit/AreaTapState.h"
#include "scene/title/rabbit/LoopBackState.h"
#include "scene/title/rabbit/ObservationStartState.h"
#include "scene/title/rabbit/TitleAnimationViewManager.h"
#include "scene/title/rabbit/TitleToAreaSelectState.h"

namespace rabbit {

namespace {

// How the rabbit reads each of the title scene's states.
struct SceneKind {
    const char* name;
    // The first three flags drive the moves in update(), the warp flags say which side of the
    // strip may be left, and the last two answer the visibility queries.
    bool areaSelectShown, titleShown, areaChosen, warpRight, warpLeft, titleVisible, areaSelectVisible;
};

// No row allows a warp on both sides, and the three selectArea rows allow none.
constexpr std::array<SceneKind, 10> SCENE_KINDS{{
    {"titleIntro", false, false, false, false, true, false, false},
    {"title", false, true, false, false, true, true, false},
    {"titleTapped", false, true, false, false, true, true, true},
    {"selectAreaIntro", false, false, false, false, false, true, true},
    {"selectArea", true, false, false, false, false, false, true},
    {"selectAreaDone", true, false, true, false, false, false, true},
    {"settingIntro", false, false, false, true, false, false, true},
    {"setting", false, false, false, true, false, false, false},
    {"backToTitle", false, false, false, false, true, true, true},
    {"backToSelectArea", false, false, false, true, false, false, true},
}};

const SceneKind& sceneKind(const std::string& name) {
    // An unknown name reads as all false: no warp, no scene move, nothing visible. It is static
    // because a reference to it is returned.
    static constexpr SceneKind NONE{"", false, false, false, false, false, false, false};
    for (const auto& k : SCENE_KINDS)
        if (name == k.name) return k;
    return NONE;
}

}  // namespace

AnimationState::AnimationState(AnimationStateLockKind lockKind, AnimationStatePlaceKind placeKind)
    : lockKind_(lockKind), placeKind_(placeKind) {}

AnimationState::~AnimationState() = default;

void AnimationState::setVital(ChangeStateFunc changeStateFunc, TitleAnimationViewManager* viewManager,
                              AnimationStateCommonHolder* commonHolder) {
    changeStateFunc_ = std::move(changeStateFunc);
    viewManager_ = viewManager;
    commonHolder_ = commonHolder;
}

void AnimationState::adjustPlace() {
    // A reference into the shared holder, so the assignment below is seen by the next state. While
    // it is still empty it differs from either place, so the first state is always positioned; a
    // later state of the same place leaves the rabbit where it is.
    auto& last = commonHolder_->lastPlace;
    if (placeKind_ != last) {
        if (placeKind_ == AnimationStatePlaceKind::TITLE) viewManager_->setPlaceTitle();
        else viewManager_->setPlaceAreaSelect();
    }
    last = placeKind_;
}

void AnimationState::changeState(std::shared_ptr<AnimationState> state) { changeStateFunc_(std::move(state)); }

void AnimationState::update(const std::string& titleSceneKind, TitleInputHolder& inputHolder) {
    ++frameCount_;
    const SceneKind& kind = sceneKind(titleSceneKind);
    // Comes before the lock test, so even a HARD state can warp. At x 2900 in "setting" the rabbit
    // is past 2830 and warpRight is set, so it loops back; at x 600 in "setting" it stays, as
    // warpLeft is false.
    if (isNeedWarp_) {
        double x = getViewX();
        if ((x > WARP_RIGHT && kind.warpRight) || (x < WARP_LEFT && kind.warpLeft)) {
            changeState(std::make_shared<LoopBackState>());
            return;
        }
    }
    // Only NEUTRAL states follow the scene. The order decides between the cases: in
    // "selectAreaDone" a chosen area wins over a drag of the menu. Each change returns at once, so
    // the replaced state takes no further step.
    if (canRabbitMove()) {
        bool areaSelect = placeKind_ == AnimationStatePlaceKind::AREA_SELECT;
        if (!areaSelect && kind.areaSelectShown) {
            changeState(std::make_shared<TitleToAreaSelectState>());
            return;
        }
        if (areaSelect && kind.titleShown) {
            changeState(std::make_shared<AreaSelectToTitleState>());
            return;
        }
        if (areaSelect && kind.areaChosen) {
            changeState(std::make_shared<AreaTapState>());
            return;
        }
        if (areaSelect && isDragAreaMenu_) {
            changeState(std::make_shared<ObservationStartState>());
            return;
        }
    }
    // True means the task has already changed the state, so this one's step is skipped.
    if (taskState_(titleSceneKind)) return;
    update_(inputHolder);
}

bool AnimationState::canRabbitManipulate() const {
    // SOFT passes here although canRabbitMove() refuses it.
    return lockKind_ != AnimationStateLockKind::HARD && placeKind_ == AnimationStatePlaceKind::AREA_SELECT;
}

bool AnimationState::canRabbitMove() const { return lockKind_ == AnimationStateLockKind::NEUTRAL; }

void AnimationState::areaMenu_touchEndHandler() {
    // Cleared before the hook, which therefore already sees isDragAreaMenu() as false.
    isDragAreaMenu_ = false;
    areaMenu_touchEndHandler_();
}

void AnimationState::upHandler() {
    // An uninstalled stand-in has no holder.
    if (commonHolder_) commonHolder_->clampReady = false;
    upHandler_();
}

bool AnimationState::titleVisible(const std::string& titleSceneKind) { return sceneKind(titleSceneKind).titleVisible; }

bool AnimationState::areaSelectVisible(const std::string& titleSceneKind) {
    return sceneKind(titleSceneKind).areaSelectVisible;
}

void AnimationState::changeViewLabel(const std::string& label, const std::vector<std::string>& hitAreaList) {
    // Undoes an earlier hideView(), so a state that sets a label need not show the view itself.
    viewManager_->display();
    viewManager_->setLabel(label, hitAreaList);
}

void AnimationState::hideView() {
    viewManager_->hide();
    viewManager_->stop();
}

int AnimationState::getViewCurrentFrame() const { return viewManager_->getCurrentFrame(); }
void AnimationState::setViewFrame(int frame, bool play) { viewManager_->setFrame(frame, play); }
void AnimationState::viewLoop() { viewManager_->loop(); }
void AnimationState::viewStop() { viewManager_->stop(); }
void AnimationState::viewMove(double x, double y) { viewManager_->move(x, y); }
void AnimationState::viewMatrix(const platform::Matrix& matrix) { viewManager_->setOptionMatrix(matrix); }
void AnimationState::viewSetPlaceAreaSelect() { viewManager_->setPlaceAreaSelect(); }
void AnimationState::playIntoLoop(const std::string& loopLabel) {
    if (viewManager_->label() == loopLabel) viewLoop();
    else changeViewLabel(loopLabel);
}

double AnimationState::getViewX() const { return viewManager_->getX(); }
double AnimationState::getViewY() const { return viewManager_->getY(); }

void AnimationState::reportAchievement(const char* achievement) {
    // Without a game service the achievement is dropped silently.
    if (auto* service = GameService::service()) service->titleAnimationAchievement(achievement);
}

}  // namespace rabbit
