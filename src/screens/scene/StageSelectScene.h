// StageSelectScene: the map of one area, as far as this build has it: a stand-in that names the
// chosen area and goes back to the title's area select.
#pragma once

#include <memory>
#include <string>

#include "scene/StandInScene.h"

namespace rabbit {

class UserData;

class StageSelectScene : public StandInScene {
public:
    StageSelectScene(std::shared_ptr<UserData> userdata, std::string areaId);

    const std::string& areaId() const { return areaId_; }

private:
    std::shared_ptr<UserData> userdata_;
    std::string areaId_;
};

}  // namespace rabbit
