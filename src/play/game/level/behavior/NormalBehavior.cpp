/*
 * Draws a plain step as one picture scaled by the size ratio; onInit has to set the step's height
 * before onViewInit, which raises the picture by it.
 */
#include "game/level/behavior/NormalBehavior.h"

#include "game/actor/IActorGraphic.h"
#include "game/actor/IStepView.h"
#include "game/level/StepData.h"

namespace rabbit {

void NormalBehavior::onInit() { step->height = conf_BaseHeight; }

void NormalBehavior::onViewInit(IStepView& view) {
    StepBehaviorBase::onViewInit(view);
    addSurface(view, getClip(PICTURE, subTypeNumber), sizeRatio(), step->height);
}

std::shared_ptr<IPicture> NormalBehavior::addSurface(IStepView& view, std::shared_ptr<IPicture> picture, double scale,
                                                     double height) {
    picture->setScaleX(scale);
    picture->setScaleY(scale);
    // Set once: a later change of the step's height does not move the picture.
    picture->setY(-height);
    view.graphic().addChild(picture);
    return picture;
}

}  // namespace rabbit
