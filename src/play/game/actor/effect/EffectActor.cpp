/*
 * Gives the effects their common steps: register the actor and its graphic, then hang pictures
 * from the level media on that graphic. The returned picture is shared with the graphic, so an
 * effect may keep it to change it later, as ClipEffect does.
 */
#include "game/actor/effect/EffectActor.h"

#include "game/actor/ActorManager.h"
#include "game/level/LevelMedia.h"
#include "platform/display/DisplayObject.h"

namespace rabbit {

void EffectActor::setScale(double s) {
    graphic().setScaleX(s);
    graphic().setScaleY(s);
}

// Reads the X scale only, so it stands for both axes just while they are equal; without a graphic
// it gives 0.
double EffectActor::scale() const { return actorGraphic() ? actorGraphic()->scaleX() : 0; }

void EffectActor::registerEffect(const char* layer) {
    registerActor(ActorManager::PRIO_EFFECT);
    registerGraphic(layer);
}

std::shared_ptr<IPicture> EffectActor::addImage(const std::string& name) {
    auto picture = LevelMedia::get().getImage(name, 0);
    graphic().addChild(picture);
    return picture;
}

std::shared_ptr<IPicture> EffectActor::addClip(const std::string& name) {
    auto picture = LevelMedia::get().getClip(name);
    graphic().addChild(picture);
    return picture;
}

void EffectActor::centrePivot(IPicture& picture) {
    if (auto* display = dynamic_cast<platform::DisplayObject*>(&picture)) display->alignPivot();
}

}  // namespace rabbit
