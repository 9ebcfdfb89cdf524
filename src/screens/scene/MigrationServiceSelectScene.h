// MigrationServiceSelectScene: on the device that is to receive an account, the three ways to
// prove which account is the player's: a takeover code, the social network, or the platform
// account. Back returns to the takeover menu, which keeps its memory of the entry.
#pragma once

#include <memory>

#include "scene/MigrationScreen.h"

namespace rabbit {

class MigrationServiceSelectScene : public MigrationScreen {
public:
    // The layout's name ends with the platform: "AND", or "IOS" on platform code "1".
    static std::string layoutName();

    explicit MigrationServiceSelectScene(std::shared_ptr<UserData> userdata);

    void back();
};

}  // namespace rabbit
