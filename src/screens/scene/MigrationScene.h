// MigrationScene: the takeover menu, as far as this build has it: a stand-in that names itself
// and goes back to the title screen it was opened from (0: the title, 1: the settings).
#pragma once

#include <memory>

#include "scene/StandInScene.h"

namespace rabbit {

class UserData;

class MigrationScene : public StandInScene {
public:
    MigrationScene(std::shared_ptr<UserData> userdata, int from);

    int from() const { return from_; }

private:
    std::shared_ptr<UserData> userdata_;
    int from_;
};

}  // namespace rabbit
