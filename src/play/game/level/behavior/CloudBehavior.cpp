/*
 * Puts the step at z -15, keeps its wobble around that height and gives it one picture.
 */
#include "game/level/behavior/CloudBehavior.h"

#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "game/level/behavior/NormalBehavior.h"

namespace rabbit {

void CloudBehavior::onInit() {
    step->height = conf_BaseHeight;
    step->z = FLOAT_Z;
}

// The scale fits the picture to the step: a radius of 45 gives 45 / 56.25 = 0.8.
void CloudBehavior::onViewInit(IStepView& view) {
    StepBehaviorBase::onViewInit(view);
    NormalBehavior::addSurface(view, LevelMedia::get().getImage(PICTURE, 0), step->radius / ASSET_RADIUS,
                               step->height);
}

void CloudBehavior::wobble(double swayRatio, double) { StepBehaviorBase::wobble(swayRatio, FLOAT_Z); }

}  // namespace rabbit
