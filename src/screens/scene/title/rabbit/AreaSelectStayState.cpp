/*
 * Holds the rabbit on a neutral sequence and decides what comes next. The update counts frames
 * toward sleep, while the choice between sleep, an idle motion and another loop is made only when
 * the sequence ends. Presses and taps on the hit parts lead to petting, the tail or a one-off
 * motion; pettingWait_ carries a head press from the down handler to a later update.
 */
#include "scene/title/rabbit/AreaSelectStayState.h"

#include <cmath>
#include <memory>

#include "core/AchievementID.h"
#include "scene/title/rabbit/AnimationLabel.h"
#include "scene/title/rabbit/AnimationStateCommonHolder.h"
#include "scene/title/rabbit/AreaSelectGenericMotion.h"
#include "scene/title/rabbit/AreaSelectLazyState.h"
#include "scene/title/rabbit/ObservationStartState.h"
#include "scene/title/rabbit/PettingState.h"
#include "scene/title/rabbit/SleepState.h"
#include "scene/title/rabbit/TailStartState.h"
#include "scene/title/rabbit/TitleAnimationLogic.h"
#include "scene/title/rabbit/TitleInputHolder.h"

namespace rabbit {

AreaSelectStayState::AreaSelectStayState(int sleepCountAssume)
    : AreaSelectBaseState(AnimationStateLockKind::NEUTRAL, AnimationStatePlaceKind::AREA_SELECT),
      sleepCountAssume_(sleepCountAssume) {}

// Adding 0.5 before the floor rounds the drawn time to the nearest whole frame.
void AreaSelectStayState::initialize() {
    // The random source is the shared holder's, so the lazy time is drawn once the state has it.
    lazyCountMax_ = static_cast<int>(std::floor(TitleAnimationLogic::LAZY_COUNT_BASE +
                                                TitleAnimationLogic::LAZY_COUNT_RANDOM * commonHolder().random() + 0.5));
    changeViewLabel(AnimationLabel::NEUTRAL, {HIT_HEAD, HIT_TAIL, HIT_BODY, HIT_EAR, HIT_FOOT});
}

void AreaSelectStayState::view_sequenceEndHandler() {
    // Sleep is tested first, so it wins when both limits have passed. Its count survives idle
    // motions, whereas the lazy limit is drawn anew for each standing state.
    if (sleepCountAssume_ > TitleAnimationLogic::SLEEP_COUNT)
        changeState(std::make_shared<SleepState>(AnimationStatePlaceKind::AREA_SELECT));
    else if (frameCount() > lazyCountMax_)
        changeState(std::make_shared<AreaSelectLazyState>(sleepCountAssume_));
    else
        viewLoop();
}

void AreaSelectStayState::areaSelectUpdate_(TitleInputHolder& inputHolder) {
    ++sleepCountAssume_;
    // A head press becomes petting only once tapWait() is false; a release or a tap before that
    // clears the flag.
    if (pettingWait_ && !inputHolder.tapWait()) {
        pettingWait_ = false;
        changeState(std::make_shared<PettingState>());
        // Leaves before the menu check below, so one update asks for at most one state change.
        return;
    }
    // Catches a drag of the area menu that began while a motion was playing.
    if (commonHolder().isAreaMenuTouch) changeState(std::make_shared<ObservationStartState>());
}

void AreaSelectStayState::downHandler_(TitleInputHolder& inputHolder) {
    const auto& area = inputHolder.mainArea();
    if (!area) return;
    // The head only sets a flag, since the press may still turn out to be a tap; the tail reacts
    // at once.
    if (*area == HIT_HEAD) pettingWait_ = true;
    else if (*area == HIT_TAIL) changeState(std::make_shared<TailStartState>());
}

void AreaSelectStayState::upHandler_() { pettingWait_ = false; }

void AreaSelectStayState::normalTapHandler(const std::string& area) {
    // Cleared for any tapped part, even one without a motion, so that a later update does not
    // start petting from a finished press.
    pettingWait_ = false;
    const char* label = nullptr;
    if (area == HIT_HEAD) label = AnimationLabel::FACE_TAP;
    else if (area == HIT_BODY) label = AnimationLabel::BELLY_TAP;
    else if (area == HIT_EAR) {
        reportAchievement(AchievementID::USAGI_TOUCH_EAR);
        label = AnimationLabel::EAR_TAP;
    } else if (area == HIT_FOOT) label = AnimationLabel::FOOT_TAP;
    // The tail, or a name not tested above, leaves the label null and causes no change here.
    if (label) changeState(std::make_shared<AreaSelectGenericMotion>(label));
}

void AreaSelectStayState::settingToAreaSelectHandler() {
    changeState(std::make_shared<AreaSelectGenericMotion>(AnimationLabel::CONFIG_BACK));
}

}  // namespace rabbit
