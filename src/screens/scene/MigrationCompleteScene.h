// MigrationCompleteScene: the account has moved to this device; OK boots the game again, which
// reads the local records anew and so plays the adopted account.
#pragma once

#include <memory>

#include "scene/MigrationScreen.h"

namespace rabbit {

class MigrationCompleteScene : public MigrationScreen {
public:
    static constexpr const char* LAYOUT = "COMPONENTS/MIG_B_1";

    explicit MigrationCompleteScene(std::shared_ptr<UserData> userdata);
};

}  // namespace rabbit
