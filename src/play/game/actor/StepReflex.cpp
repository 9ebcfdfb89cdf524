#include "game/actor/StepReflex.h"

#include "game/actor/ActorManager.h"
#include "game/actor/IStepView.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"

namespace rabbit {

void StepReflex::initialize() {
    registerActor(ActorManager::PRIO_EFFECT);
    registerGraphic(ActorManager::LAYER_WATER);
    parent_->data().behavior().onReflexInit(*this, *parent_);
}

// The view vanishes its reflection as it goes, and a vanished view is disposed no earlier than
// the end of the step in which this runs: the parent is always there.
void StepReflex::main() { parent_->data().behavior().onReflexUpdate(*this, *parent_); }

void StepReflex::setScale(double v) {
    graphic().setScaleX(v);
    graphic().setScaleY(v);
}

}  // namespace rabbit
