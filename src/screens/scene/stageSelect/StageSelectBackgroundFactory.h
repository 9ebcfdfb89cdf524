// StageSelectBackgroundFactory: the background of an area by its id; an id of no known area gets
// the first area's.
#pragma once

#include <memory>
#include <string>

#include "scene/stageSelect/IStageSelectBackground.h"

namespace rabbit {

class StageSelectBackgroundFactory {
public:
    StageSelectBackgroundFactory() = delete;

    static std::shared_ptr<IStageSelectBackground> create(const std::string& areaId);
};

}  // namespace rabbit
