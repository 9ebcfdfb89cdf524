// FriendStandInScene: a friend screen this build does not have yet (the list, the profile): it
// names itself, and its back button and the back key return to the friend menu with the map's
// return record, as the real screen does.
#pragma once

#include <memory>
#include <string>

#include "scene/StandInScene.h"
#include "scene/friend/FriendReturnRecord.h"

namespace rabbit {

class UserData;

class FriendStandInScene : public StandInScene {
public:
    FriendStandInScene(std::shared_ptr<UserData> userdata, const std::string& name, FriendReturnRecord prevScene);

    const FriendReturnRecord& prevScene() const { return prevScene_; }

private:
    std::shared_ptr<UserData> userdata_;
    FriendReturnRecord prevScene_;
};

}  // namespace rabbit
