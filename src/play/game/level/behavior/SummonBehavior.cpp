/*
 * Runs the states, splash, picture and shadow of a step that comes up out of the water, and leaves
 * the final look to subclasses. Standing and leaving switch the step between two states, which
 * isLanded() reads back for the subclass's showPicture(). A view update scales the picture first
 * and then hands it over, so a subclass may replace that scale; the shadow is likewise placed
 * before showShadow(). Up is negative, so a lifted step has a z below 0.
 */
#include "game/level/behavior/SummonBehavior.h"

#include "game/IRabbitGameBody.h"
#include "game/actor/IActorGraphic.h"
#include "game/actor/IPicture.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/actor/IStepReflex.h"
#include "game/actor/IStepView.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "stage/TimeZone.h"

namespace rabbit {

void SummonBehavior::onInit() {
    FlowerBehavior::onInit();
    step->changeState(STATE_NORMAL);
}

bool SummonBehavior::isLanded() const { return step->currentState() == STATE_LANDED; }

void SummonBehavior::onPlayerStand(IPlayer& rabbit) {
    StepBehaviorBase::onPlayerStand(rabbit);
    step->changeState(STATE_LANDED);
}

void SummonBehavior::onPlayerAway(IPlayer& rabbit) {
    StepBehaviorBase::onPlayerAway(rabbit);
    step->changeState(STATE_NORMAL);
}

// The offsets are fixed, while the sizes of the dips and the upper bounds of the splash grow with
// sizeRatio(). Without a game body the drops are left out and the four water dips remain.
void SummonBehavior::addOpeningEffect(IStepView& view) {
    const double k = sizeRatio();
    const double x = view.x(), y = view.y();
    addWaterInpact(x - 30, y + 30, 2.5 * k, k, view);
    addWaterInpact(x + 30, y + 30, 2.5 * k, k, view);
    addWaterInpact(x - 50, y, 1.5 * k, 1.5 * k, view);
    addWaterInpact(x + 50, y, 1.5 * k, 1.5 * k, view);
    if (IRabbitGameBody* body = bodyFor(view)) {
        body->actorFactory().splashParticles(view, SPLASH_DROPS, 0.2, 5.5 * k, 2, 60 * k);
    }
}

void SummonBehavior::onSpawnEnd() {
    if (auto sound = defaultLandingSound()) LevelMedia::get().playSound(*sound);
}

void SummonBehavior::onViewInit(IStepView& view) {
    StepBehaviorBase::onViewInit(view);
    surface = getClip(PICTURE, subTypeNumber);
    surface->setY(-step->height);
    view.graphic().addChild(surface);
}

void SummonBehavior::onViewUpdate(IStepView&) {
    if (!surface) return;
    // z is negative when lifted, so at z = -50 the factor is 1 + 50 * 0.002 = 1.1.
    const double scale = sizeRatio() * (1 - step->z * LIFT_GROWTH);
    surface->setScaleX(scale);
    surface->setScaleY(scale);
    showPicture(*surface, scale);
}

void SummonBehavior::onReflexInit(IStepReflex& reflection, IStepView& view) {
    // Always sub-type 1; the shadow configurations do not reach the animals.
    shadow = getClip(SHADOW, 1);
    if (IRabbitGameBody* body = bodyFor(view)) shadow->setColor(body->timeZone().shadowColor());
    shadow->setY(view.height());
    placeShadow(reflection, view);
    reflection.graphic().addChild(shadow);
    showShadow(*shadow);
}

void SummonBehavior::onReflexUpdate(IStepReflex& reflection, IStepView& view) {
    placeShadow(reflection, view);
    if (shadow) showShadow(*shadow);
}

// The shadow stays on the water under the animal: it moves down as the animal rises.
void SummonBehavior::placeShadow(IStepReflex& reflection, IStepView& view) {
    reflection.setX(view.x());
    reflection.setY(view.y() - view.z());
    // The scale goes on the reflection's graphic, not on the clip, so a step of twice
    // conf_BaseRadius doubles both texture rates.
    const double k = view.radius() / conf_BaseRadius;
    reflection.graphic().setScaleX(k * reflexTextureScaleXRate());
    reflection.graphic().setScaleY(k * reflexTextureScaleYRate());
}

void SummonBehavior::wobble(double swayRatio, double baseZ) {
    // When the pop-up reports false, no settling tween is started.
    if (!popUpForWobble(swayRatio, baseZ)) return;
    playTween(platform::Tween::seconds(WOBBLE_Z_SECONDS, platform::Easing::elasticOutWith(2, 0.0001)).to(stepZ(), baseZ));
}

}  // namespace rabbit
