/*
 * Registers the actor and hangs the goal clip, when there is one, under its graphic on the main
 * layer.
 */
#include "game/actor/effect/animation/ReelGoalEffect.h"

#include "game/actor/ActorManager.h"
#include "platform/timeline/TimelineClip.h"

namespace rabbit {

void ReelGoalEffect::initialize() {
    registerActor(ActorManager::PRIO_EFFECT);
    registerGraphic(ActorManager::LAYER_MAIN);
    if (const auto& clip = animation_.clip()) actorGraphic()->platform::Sprite::addChild(clip);
}

}  // namespace rabbit
