// MigrationGoogleScene: the takeover through the platform account: the player signs in in the
// browser, and the game server, given the authorisation code, names the accounts linked to it.
// No sign-up first: the server needs no user id of this device for it.
#pragma once

#include "scene/MigrationServiceScene.h"

namespace rabbit {

class MigrationGoogleScene : public MigrationServiceScene {
public:
    explicit MigrationGoogleScene(std::shared_ptr<UserData> userdata);

    void onButtonOKPressed() override;
};

}  // namespace rabbit
