/*
 * Lifts a rabbit above the step, spins a fan and throws back a rabbit that lands. onUpdate()
 * brakes the fan and duringPlayerAbove() speeds it up; both work on rotationSpeed, which the view
 * update turns into rotation. aboveCount times the wind sound and is reset by onUpdate() once the
 * fan is at its slowest.
 */
#include "game/level/behavior/UpdraftBehavior.h"

#include <algorithm>
#include <numbers>

#include "game/IRabbitGameBody.h"
#include "game/actor/IActorGraphic.h"
#include "game/actor/IStepReflex.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "stage/TimeZone.h"

namespace rabbit {

double UpdraftBehavior::waveRadius() const { return StepBehaviorBase::waveRadius() * REFLEX_SCALE_RATE; }

double UpdraftBehavior::wobbleWaveRadius() const { return StepBehaviorBase::wobbleWaveRadius() * REFLEX_SCALE_RATE; }

void UpdraftBehavior::onUpdate() {
    if (isFreezed()) return;
    rotationSpeed -= ROTATION_SLOW_DOWN;
    // From full speed this takes 50 updates: 10 - 50 * 0.2 falls below 0.1. A rabbit that returns
    // sooner finds the sound count going on from where it stopped.
    if (rotationSpeed < ROTATION_SPEED_MIN) {
        rotationSpeed = ROTATION_SPEED_MIN;
        aboveCount = ABOVE_COUNT_START;
    }
}

void UpdraftBehavior::duringPlayerAbove(IPlayer& rabbit) {
    if (isFreezed()) return;
    // Up is negative: with the step at 0, the wind lifts while the rabbit's z is above -400.
    // Higher up the fan still spins and sounds but gives no lift.
    if (rabbit.z() > step->z - AIR_HEIGHT) {
        rabbit.setVz(rabbit.vz() - LIFT);
        rabbit.setFloatTapCount(FLOAT_TAPS);
        nudge(rabbit);
    }
    rotationSpeed = std::min(rotationSpeed + ROTATION_SPEED_UP, ROTATION_SPEED_MAX);
    // Starting from 170, the eleventh call sees 180 and plays the sound.
    if (aboveCount % SOUND_INTERVAL == 0) playWindSound();
    ++aboveCount;
}

void UpdraftBehavior::onPlayerLanding(IPlayer& rabbit) {
    addBounceEffects(rabbit);
    startSpring();
    if (rabbit.vz() > 0) rabbit.setVz(-rabbit.vz());
    rabbit.changePlayerState(PlayerState::Jump);
}

void UpdraftBehavior::onViewInit(IStepView& view) {
    container_ = LevelMedia::get().newContainer();
    fan_ = getClip(PICTURE, subTypeNumber);
    // The container is flattened and the fan turns inside it, so the flattening does not turn with
    // the fan.
    container_->addChild(fan_);
    scaleContainer();
    container_->setY(-step->height);
    view.graphic().addChild(container_);
}

void UpdraftBehavior::scaleContainer() {
    const double scale = sizeRatio() * (1 + springScale);
    container_->setScaleX(scale);
    container_->setScaleY(scale / COMP);
}

void UpdraftBehavior::onViewUpdate(IStepView&) {
    // While frozen the whole picture stands still, its spring included.
    if (!container_ || isFreezed()) return;
    scaleContainer();
    fan_->setRotation(fan_->rotation() + rotationSpeed * std::numbers::pi / 128);
}

void UpdraftBehavior::onReflexInit(IStepReflex& reflection, IStepView& view) {
    // A small round shadow of its own, whatever the configuration says.
    shadow = getClip(SHADOW, 1);
    shadow->gotoFrame(0);
    const double k = view.radius() / conf_BaseRadius * REFLEX_SCALE_RATE;
    reflection.graphic().setScaleX(k);
    reflection.graphic().setScaleY(k);
    if (IRabbitGameBody* body = gameBody() ? gameBody() : view.scene()) shadow->setColor(body->timeZone().shadowColor());
    reflection.graphic().addChild(shadow);
}

void UpdraftBehavior::playWindSound() { LevelMedia::get().playSound(SE_WIND); }

}  // namespace rabbit
