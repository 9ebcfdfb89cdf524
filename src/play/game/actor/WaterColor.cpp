#include "game/actor/WaterColor.h"

#include "core/AppInfo.h"
#include "game/actor/ActorManager.h"
#include "platform/display/Quad.h"

namespace rabbit {

void WaterColor::initialize() {
    registerActor(ActorManager::PRIO_GROUND);
    registerGraphic(ActorManager::LAYER_BG);
    // World x 0 is the view's centre line: cover the widest view either side of it.
    quad_ = std::make_shared<platform::Quad>(AppInfo::STAGE_MAX_WIDTH, AppInfo::STAGE_HEIGHT,
                                             frozen_ ? ICE_COLOR : color_);
    quad_->setX(-AppInfo::STAGE_MAX_WIDTH / 2.0);
    quad_->setTouchable(false);
    actorGraphic()->platform::Sprite::addChild(quad_);
}

void WaterColor::freeze() {
    frozen_ = true;
    if (quad_) quad_->setColor(ICE_COLOR);
}

void WaterColor::defreeze() {
    frozen_ = false;
    if (quad_) quad_->setColor(color_);
}

}  // namespace rabbit
