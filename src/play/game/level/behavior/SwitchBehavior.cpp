/*
 * Turns a step from off to on at the first stand and shows the result. Standing changes the step's
 * state, the view update reads it back to choose the frame, and the state-change callback tells
 * the view.
 */
#include "game/level/behavior/SwitchBehavior.h"

#include "game/actor/IPicture.h"
#include "game/actor/IStepView.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "game/level/behavior/NormalBehavior.h"

namespace rabbit {

void SwitchBehavior::onInit() {
    step->height = conf_BaseHeight;
    step->changeState(STATE_OFF, true);
}

void SwitchBehavior::onPlayerStand(IPlayer& rabbit) {
    StepBehaviorBase::onPlayerStand(rabbit);
    // Standing again on a switch that is on repeats neither the sound nor the change.
    if (step->currentState() == STATE_OFF) {
        LevelMedia::get().playSound(SE_FOOTSTEPS_SWITCH);
        step->changeState(STATE_ON);
    }
}

void SwitchBehavior::onViewInit(IStepView& view) {
    StepBehaviorBase::onViewInit(view);
    surface_ = NormalBehavior::addSurface(view, getClip(PICTURE, subTypeNumber), sizeRatio(), step->height);
}

void SwitchBehavior::onViewUpdate(IStepView&) {
    if (surface_) surface_->gotoFrame(step->currentState() == STATE_ON ? 1 : 0);
}

void SwitchBehavior::onStepChangeState(const std::string& state, IStepView& view, IStepReflex&, bool) {
    if (state == STATE_ON) view.on();
}

void SwitchBehavior::dispose() {
    // The flower is not owned, so its pointer is just dropped.
    flower = nullptr;
    surface_.reset();
    StepBehaviorBase::dispose();
}

}  // namespace rabbit
