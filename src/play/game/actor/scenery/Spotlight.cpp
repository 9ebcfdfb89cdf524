#include "game/actor/scenery/Spotlight.h"

#include <cmath>

#include "core/AppInfo.h"
#include "display/CustomBlendMode.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IPicture.h"
#include "game/actor/PictureProperty.h"
#include "game/level/LevelMedia.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/RenderTexture.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Log.h"
#include "platform/tween/Easing.h"
#include "platform/tween/Tween.h"

namespace rabbit {

Spotlight::~Spotlight() { dispose(); }

void Spotlight::initialize() {
    registerActor(ActorManager::PRIO_GROUND);
    registerGraphic(ActorManager::LAYER_SCREEN);
    const AppInfo::View view = AppInfo::view();

    // World to texture: the view's top-left corner to the origin, then down to a quarter.
    textureMatrix_ = platform::Matrix();
    textureMatrix_.translate(view.width / 2, -view.top());
    textureMatrix_.scale(RESOLUTION, RESOLUTION);

    layer_ = std::make_shared<platform::Sprite>();
    // A little past the view on every side: the texture is rounded up to whole pixels, and an
    // edge texel left empty would let the play show through undarkened.
    darkness_ = std::make_shared<platform::Quad>(view.width + 2 * DARKNESS_MARGIN, view.height + 2 * DARKNESS_MARGIN,
                                                 0x000000);
    darkness_->setPosition(-view.width / 2 - DARKNESS_MARGIN, view.top() - DARKNESS_MARGIN);
    layer_->addChild(darkness_);
    lightLayer_ = std::make_shared<platform::Sprite>();
    layer_->addChild(lightLayer_);

    // Without a GPU (headless tests) the lights are kept and moved, and nothing is drawn.
    auto* gpu = platform::GpuContext::current();
    if (gpu && gpu->available()) {
        // Whole pixels that cover the view: a fraction left over would leave a bright seam.
        texture_ = std::make_shared<platform::RenderTexture>(std::ceil(view.width * RESOLUTION),
                                                             std::ceil(view.height * RESOLUTION), false);
        textureImage_ = std::make_shared<platform::Image>(texture_);
        textureImage_->setPosition(-view.width / 2, view.top());
        textureImage_->setScale(1 / RESOLUTION);
        actorGraphic()->platform::Sprite::addChild(textureImage_);
    }
    graphic().setBlendMode(CustomBlendMode::CUSTOM_MULTIPLY);
}

double Spotlight::worldX(const IPicture& light) const { return light.x() + lightLayerX_; }
double Spotlight::worldY(const IPicture& light) const { return light.y() + lightLayerY_; }

void Spotlight::place(IPicture& light, double x, double y) {
    light.setX(x - lightLayerX_);
    light.setY(y - lightLayerY_);
}

std::shared_ptr<IPicture> Spotlight::newLight(double x, double y, double scaleX, double scaleY, double lightUpDuration) {
    auto light = LevelMedia::get().getImage(LIGHT_IMAGE, 0);
    place(*light, x, y);
    light->setScaleX(LIGHT_SCALE * scaleX);
    light->setScaleY(LIGHT_SCALE * scaleY);
    if (auto display = std::dynamic_pointer_cast<platform::DisplayObject>(light)) lightLayer_->addChild(display);
    lights_.push_back(light);
    if (lightUpDuration > 0) {
        // Real time, not fixed steps: a light fades in during a cut scene too.
        light->setAlpha(0);
        platform::Tween::seconds(lightUpDuration, platform::Easing::quadOut)
            .to(PictureProperty::alpha(light), 1)
            .owner(lifetime_.token())
            .play();
    } else {
        light->setAlpha(1);
    }
    return light;
}

void Spotlight::addLight(double x, double y, double scale, double lightUpDuration) {
    newLight(x, y, scale, scale, lightUpDuration);
}

void Spotlight::addLightOnActor(IActor& actor, double offsetX, double offsetY, double scaleX, double scaleY,
                                double lightUpDuration) {
    auto light = newLight(actor.x() + offsetX, actor.y() + actor.z() + offsetY, scaleX, scaleY, lightUpDuration);
    lightOnActors_.push_back(std::make_unique<LightOnActor>(actor, light, offsetX, offsetY));
}

void Spotlight::removeLight(const std::shared_ptr<IPicture>& light) {
    if (auto display = std::dynamic_pointer_cast<platform::DisplayObject>(light)) display->removeFromParent(true);
    std::erase(lights_, light);
}

void Spotlight::main() {
    // The lock of the level is not looked at: followed lights follow through cut scenes.
    for (std::size_t i = 0; i < lightOnActors_.size();) {
        LightOnActor& record = *lightOnActors_[i];
        if (!record.targetExists()) {
            removeLight(record.getLightImage());
            lightOnActors_.erase(lightOnActors_.begin() + static_cast<std::ptrdiff_t>(i));
            platform::Log::debug(TRACE_DISAPPEARED);
            continue;
        }
        const IActor& target = *record.target;
        place(*record.getLightImage(), target.x() + record.offsetX, target.y() + target.z() + record.offsetY);
        ++i;
    }
}

void Spotlight::scroll(double dx, double dy) {
    // Fixed lights move with the world; the darkness and the spotlight itself stay.
    lightLayerX_ -= dx;
    lightLayerY_ -= dy;
    if (lightLayer_) lightLayer_->setPosition(lightLayerX_, lightLayerY_);
}

void Spotlight::draw() {
    Actor::draw();
    if (!texture_ || !layer_) return;
    texture_->draw(*layer_, &textureMatrix_);
}

void Spotlight::dispose() {
    lifetime_.end();
    lightOnActors_.clear();
    lights_.clear();
    if (layer_) layer_->dispose();
    layer_.reset();
    lightLayer_.reset();
    darkness_.reset();
    textureImage_.reset();
    if (texture_) texture_->dispose();
    texture_.reset();
    Actor::dispose();
}

}  // namespace rabbit
