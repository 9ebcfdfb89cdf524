/*
 * Keeps the pictures given as IPicture in a list beside the display tree, so that one which is no
 * display object still counts; a null one is ignored.
 */
#include "game/actor/ActorGraphic.h"

#include "game/actor/Actor.h"

namespace rabbit {

double ActorGraphic::sortCriterion() const { return actor_ ? actor_->getGraphicCriterion().y : 0; }

void ActorGraphic::addChild(std::shared_ptr<IPicture> child) {
    if (!child) return;
    if (auto display = std::dynamic_pointer_cast<platform::DisplayObject>(child)) platform::Sprite::addChild(display);
    pictures_.push_back(std::move(child));
}

void ActorGraphic::dispose() {
    pictures_.clear();
    platform::Sprite::dispose();
}

}  // namespace rabbit
