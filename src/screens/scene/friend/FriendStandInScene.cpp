/*
 * Opens a new friend menu on the way back; the function reads userdata_ and prevScene_ only when
 * run, after both are set.
 */
#include "scene/friend/FriendStandInScene.h"

#include "scene/friend/FriendScene.h"

namespace rabbit {

FriendStandInScene::FriendStandInScene(std::shared_ptr<UserData> userdata, const std::string& name, FriendReturnRecord prevScene)
    : StandInScene(name, "", [this] { changeScene(std::make_unique<FriendScene>(userdata_, prevScene_)); }),
      userdata_(std::move(userdata)),
      prevScene_(std::move(prevScene)) {}

}  // namespace rabbit
