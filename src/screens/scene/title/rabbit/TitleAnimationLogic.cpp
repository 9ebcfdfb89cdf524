/*
 * Runs the rabbit as a state machine in which one state is installed at a time. Each frame the
 * view manager steps the clip and the input, the installed state updates, and the position is
 * drawn. Notices from the scene, the area menu and the clip's sequence ends go to that same state,
 * which answers by asking for another through the callback it got on installation. Disposal cuts
 * the listeners, ends the state and leaves an inert one in its place.
 */
#include "scene/title/rabbit/TitleAnimationLogic.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/timeline/Timeline.h"
#include "platform/timeline/TimelineClip.h"
#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AreaSelectStayState.h"
#include "scene/title/rabbit/NullState.h"
#include "scene/title/rabbit/TitleAnimationViewManager.h"
#include "scene/title/rabbit/TitleStayState.h"
#include "utils/MathEx.h"

namespace rabbit {

TitleAnimationLogic::TitleAnimationLogic(std::shared_ptr<const platform::Timeline> timeline,
                                         std::shared_ptr<platform::DisplayObject> dispatcher,
                                         const IStepLayerPosition& background,
                                         std::shared_ptr<platform::EventDispatcher> areaMenu)
    : background_(background), areaMenu_(areaMenu) {
    // Checked before the clip and the listeners exist, so a bad timeline throws with nothing to
    // undo.
    checkTimeline(*timeline);
    // The run's random source, so a run that seeds it repeats the rabbit's choices too.
    commonHolder_.random = [] { return MathEx::random(); };
    // Off the player's clock: the rabbit steps its clip itself, one frame per scene update.
    clip_ = platform::TimelineClip::create(std::move(timeline), {}, nullptr, false, FPS);
    viewManager_ = std::make_unique<TitleAnimationViewManager>(clip_, std::move(dispatcher), background_);
    disposer_.add([this] { viewManager_->dispose(); });
    viewManager_->setSequenceEndHandler([this] { view_sequenceEndHandler(); });
    // changeState disposes the state it finds, so there must be one before the first initialize
    // call.
    install(std::make_shared<NullState>());
    const auto& token = lifetime_.token();
    areaMenu->addEventListener(AREA_MENU_BEGAN, token, [this](platform::Event&) {
        // The flag is set before the state is told, so its handler already sees the new value; the
        // end notice below clears it likewise first.
        commonHolder_.isAreaMenuTouch = true;
        toState(&AnimationState::areaMenu_touchBeganHandler);
    });
    areaMenu->addEventListener(AREA_MENU_MOVED, token,
                               [this](platform::Event&) { toState(&AnimationState::areaMenu_touchMoveHandler); });
    areaMenu->addEventListener(AREA_MENU_ENDED, token, [this](platform::Event&) {
        commonHolder_.isAreaMenuTouch = false;
        toState(&AnimationState::areaMenu_touchEndHandler);
    });
    // The listeners capture this object, so their token has to end with it.
    disposer_.add([this] { lifetime_.end(); });
}

TitleAnimationLogic::~TitleAnimationLogic() { disposeWithTextures(); }

void TitleAnimationLogic::checkTimeline(const platform::Timeline& timeline) {
    const auto& main = timeline.main();
    std::string missing;
    // Collects every absent label before throwing, so one run reports them all.
    for (const auto& label : AnimationLabel::all())
        if (!main.sequence(label)) missing += (missing.empty() ? "\"" : ", \"") + label + "\"";
    if (!missing.empty())
        throw platform::Error::named("TimelineError", "the title rabbit timeline \"" + timeline.assetName() +
                                                          "\" lacks the sequences " + missing);
    // The scrubbed sequences are shown from the frame after their first up to a fixed reach.
    auto reach = [&](const char* label, int frames) {
        const auto* s = main.sequence(label);
        // The frame after the first is the base. A sequence that starts at frame 10 and is
        // scrubbed 99 frames must last at least to frame 110.
        if (s->first + 1 + frames > s->last)
            throw platform::Error::named("TimelineError", "the title rabbit timeline \"" + timeline.assetName() +
                                                              "\": the sequence \"" + label + "\" ends at frame " +
                                                              std::to_string(s->last) + ", before frame " +
                                                              std::to_string(s->first + 1 + frames) + " it is scrubbed to");
    };
    // Comes after the check for absent labels, because the lookup in reach is used without a null
    // test.
    reach(AnimationLabel::TAIL_DRAG, TAIL_DRAG_REACH);
    reach(AnimationLabel::OBSERVATION, OBSERVATION_REACH);
}

void TitleAnimationLogic::initializeTitle() {
    // The place is set before the state, because setLabel adds it to the hit bounds it measures.
    // Drawing at the end shows the rabbit there without waiting for the next update.
    viewManager_->setPlaceTitle();
    changeState(std::make_shared<TitleStayState>());
    viewManager_->drawPosition();
}

void TitleAnimationLogic::initializeAreaSelect() {
    viewManager_->setPlaceAreaSelect();
    changeState(std::make_shared<AreaSelectStayState>(0));
    viewManager_->drawPosition();
}

void TitleAnimationLogic::initializeSetting() { initializeAreaSelect(); }

void TitleAnimationLogic::update(const std::string& titleSceneKind) {
    if (disposer_.isDispose()) return;
    // The clip and the input go first, so the state works with this frame's pointer movement, and
    // the drawing below takes in whatever place the state chose.
    viewManager_->update();
    // Whatever state is installed now, after the clip's sequence end or a swipe changed it.
    auto s = state_;
    s->update(titleSceneKind, viewManager_->getInputHolder());
    viewManager_->drawPosition();
}

void TitleAnimationLogic::changeState(std::shared_ptr<AnimationState> state) {
    if (disposer_.isDispose()) return;
    // The old state may still be running the handler that called here: it is kept alive by the
    // caller's handle, disposed, and never reached again.
    auto old = state_;
    old->dispose();
    state_ = std::make_shared<NullState>();
    install(std::move(state));
}

// The state is stored, made the input listener and given its callback before initialize runs,
// because initialize may itself ask for another state, as a booked awakening does. That nested
// change has replaced state_ by the time initialize returns, so nothing may follow it here.
void TitleAnimationLogic::install(std::shared_ptr<AnimationState> state) {
    state_ = state;
    viewManager_->setListener(state);
    state->setVital([this](std::shared_ptr<AnimationState> next) { changeState(std::move(next)); }, viewManager_.get(),
                    &commonHolder_);
    state->adjustPlace();
    state->initialize();
}

void TitleAnimationLogic::titleTapHandler() { toState(&AnimationState::titleTapHandler); }

void TitleAnimationLogic::titleToAreaSelectHandler() { toState(&AnimationState::titleToAreaSelectHandler); }

void TitleAnimationLogic::titleBackHandler() { toState(&AnimationState::titleBackHandler); }

void TitleAnimationLogic::settingToAreaSelectHandler() { toState(&AnimationState::settingToAreaSelectHandler); }

void TitleAnimationLogic::areaTapHandler() { toState(&AnimationState::areaTapHandler); }

void TitleAnimationLogic::view_sequenceEndHandler() { toState(&AnimationState::view_sequenceEndHandler); }

void TitleAnimationLogic::disposeWithTextures() {
    // The destructor calls this too, so an earlier explicit call must make the second one return.
    if (disposer_.isDispose()) return;
    disposer_.dispose();
    state_->dispose();
    // An uninstalled stand-in: the notices that still arrive find nothing to do.
    state_ = std::make_shared<NullState>();
}

}  // namespace rabbit
