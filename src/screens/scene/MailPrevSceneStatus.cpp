#include "scene/MailPrevSceneStatus.h"

#include "platform/runtime/Error.h"

namespace rabbit {

MailPrevSceneStatus::MailPrevSceneStatus(std::string sceneType, std::optional<Option> option)
    : sceneType_(std::move(sceneType)), option_(std::move(option)) {
    if (sceneType_ != SCENE_STAGE_SELECT && sceneType_ != SCENE_TITLE)
        throw platform::Error::named("ArgumentError", "[MailPrevSceneStatus] no scene " + sceneType_ + " to return to");
    // The map needs its area and node; without them the mail box could not be left.
    if (sceneType_ == SCENE_STAGE_SELECT && !option_)
        throw platform::Error::named("ArgumentError", "[MailPrevSceneStatus] the map needs its area and node");
}

}  // namespace rabbit
