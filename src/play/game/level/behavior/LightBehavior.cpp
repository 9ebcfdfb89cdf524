#include "game/level/behavior/LightBehavior.h"

#include "game/IRabbitGameBody.h"
#include "game/actor/IPicture.h"
#include "game/actor/IStepView.h"
#include "game/level/StepData.h"
#include "game/level/behavior/NormalBehavior.h"

namespace rabbit {

void LightBehavior::onInit() {
    step->height = conf_BaseHeight;
    // Deferred: a state restored from a suspended play replaces it before the first update.
    step->changeState(STATE_OFF);
}

void LightBehavior::onPlayerStand(IPlayer& rabbit) {
    StepBehaviorBase::onPlayerStand(rabbit);
    step->changeState(STATE_ON);
}

void LightBehavior::onViewInit(IStepView& view) {
    StepBehaviorBase::onViewInit(view);
    surface_ = NormalBehavior::addSurface(view, getClip(PICTURE, subTypeNumber), sizeRatio(), step->height);
    // A view made again for a lit step (its group back on screen, a resumed play) gets its own light.
    if (step->currentState() == STATE_ON) addLight(view);
}

void LightBehavior::onViewUpdate(IStepView&) {
    if (surface_) surface_->gotoFrame(step->currentState() == STATE_ON ? 1 : 0);
}

void LightBehavior::onStepChangeState(const std::string& state, IStepView& view, IStepReflex&, bool) {
    if (state != STATE_ON) return;
    view.on();
    addLight(view);
}

void LightBehavior::addLight(IStepView& view) {
    IRabbitGameBody* body = gameBody() ? gameBody() : view.scene();
    if (!body) return;
    const double k = sizeRatio();
    body->addSpotlightOn(view, 0, 0, k, k, LIGHT_UP_DURATION);
}

Rect LightBehavior::calcViewRectFromArea(const Rect& rectangle) const {
    return Rect{rectangle.x - rectangle.width / 2, rectangle.y - rectangle.height / 2, 2 * rectangle.width,
                2 * rectangle.height};
}

void LightBehavior::dispose() {
    surface_.reset();
    StepBehaviorBase::dispose();
}

}  // namespace rabbit
