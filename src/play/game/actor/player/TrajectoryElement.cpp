/*
 * Sets up one small picture actor: the constructor fixes its size and keeps the frame, and
 * initialize registers it before attaching that frame's image to its graphic.
 */
#include "game/actor/player/TrajectoryElement.h"

#include "game/actor/ActorManager.h"
#include "game/level/LevelMedia.h"

namespace rabbit {

TrajectoryElement::TrajectoryElement(int frame) : frame_(frame) {
    z_ = -10;
    radius_ = 5;
    height_ = 4;
    prio_ = -1;
}

void TrajectoryElement::initialize() {
    registerActor(ActorManager::PRIO_EFFECT);
    registerGraphic(ActorManager::LAYER_MAIN);
    picture_ = LevelMedia::get().getImage(IMAGE, frame_);
    graphic().addChild(picture_);
}

}  // namespace rabbit
