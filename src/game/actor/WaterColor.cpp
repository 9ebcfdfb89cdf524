#include "game/actor/WaterColor.h"

#include "core/AppInfo.h"
#include "game/actor/ActorManager.h"
#include "platform/display/Quad.h"

namespace rabbit {

void WaterColor::initialize() {
    registerActor(ActorManager::PRIO_GROUND);
    registerGraphic(ActorManager::LAYER_BG);
    // World x 0 is the view's centre line: cover the widest view either side of it.
    auto quad = std::make_shared<platform::Quad>(AppInfo::STAGE_MAX_WIDTH, AppInfo::STAGE_HEIGHT, color_);
    quad->setX(-AppInfo::STAGE_MAX_WIDTH / 2.0);
    quad->setTouchable(false);
    actorGraphic()->platform::Sprite::addChild(quad);
}

}  // namespace rabbit
