/*
 * Hangs the animation's clip under the actor's graphic, starts the labelled sequence and passes on
 * one update per step. The end event or a dispose takes the clip out again, so an effect cut short
 * lets go of it too.
 */
#include "game/actor/effect/animation/ReelEffect.h"

#include "game/actor/ActorManager.h"
#include "game/actor/effect/animation/ReelEffectAnimation.h"
#include "platform/timeline/TimelineClip.h"

namespace rabbit {

ReelEffect::ReelEffect(std::unique_ptr<ReelEffectAnimation> animation, std::string label, double scale)
    : animation_(std::move(animation)), label_(std::move(label)), scale_(scale * REEL_EFFECT_SCALE_RATE) {}

// Defined here because the unique_ptr needs the full ReelEffectAnimation type, which the header
// merely declares.
ReelEffect::~ReelEffect() = default;

void ReelEffect::initialize() {
    registerActor(ActorManager::PRIO_EFFECT);
    registerGraphic(ActorManager::LAYER_MAIN);
    if (const auto& clip = animation_->clip()) {
        clip->setScale(scale_);
        actorGraphic()->platform::Sprite::addChild(clip);
    }
    doneListener_ = animation_->addEventListener(ReelEffectAnimation::EVENT_ANIMATION_DONE,
                                                 [this](platform::Event&) { onAnimationDone(); });
    animation_->playEffect(label_);
}

void ReelEffect::main() { animation_->update(); }

void ReelEffect::onAnimationDone() {
    // The listener goes before vanish, so no second end event can arrive here.
    animation_->removeEventListener(doneListener_);
    doneListener_ = 0;
    dropClip();
    vanish();
}

void ReelEffect::dropClip() {
    if (const auto& clip = animation_->clip()) clip->removeFromParent(true);
}

void ReelEffect::dispose() {
    dropClip();
    Actor::dispose();
}

}  // namespace rabbit
