/*
 * Sits on the followed view and dims by a factor each step, down to about 0.001 of its first
 * opacity when LIFE ends.
 */
#include "game/actor/effect/SwitchLight.h"

#include "display/CustomBlendMode.h"
#include "game/actor/ActorManager.h"
#include "game/actor/ICylinderActor.h"

namespace rabbit {

// The radius is read once here, so initialize needs no live view and later changes of the radius
// do not resize the glow.
SwitchLight::SwitchLight(ICylinderActor& view) : parent_(view), viewRadius_(view.radius()) {
    x_ = view.x();
    y_ = view.y();
}

void SwitchLight::initialize() {
    registerEffect(ActorManager::LAYER_SCREEN);
    addImage(PICTURE);
    graphic().setBlendMode(CustomBlendMode::CUSTOM_ADD);
    // A view of radius 75 gets scale 2.
    setScale(viewRadius_ / DESIGN_RADIUS);
}

void SwitchLight::main() {
    ++count_;
    if (IActor* parent = parent_.get()) {
        x_ = parent->x();
        y_ = parent->y();
    }
    graphic().setAlpha(graphic().alpha() / 1.1);
    if (count_ >= LIFE) vanish();
}

}  // namespace rabbit
