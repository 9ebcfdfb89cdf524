// MigrationTwitterScene: the takeover through the social network: the game server makes a
// request token, the player authorises it in the browser, and the server names the accounts
// linked to that sign-in.
#pragma once

#include "scene/MigrationServiceScene.h"

namespace rabbit {

class MigrationTwitterScene : public MigrationServiceScene {
public:
    explicit MigrationTwitterScene(std::shared_ptr<UserData> userdata);

    void onButtonOKPressed() override;
};

}  // namespace rabbit
