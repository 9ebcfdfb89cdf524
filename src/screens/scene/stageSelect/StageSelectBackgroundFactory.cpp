/*
 * Maps an area id to a newly made background, which the caller must still init() before it has
 * scenery to show.
 */
#include "scene/stageSelect/StageSelectBackgroundFactory.h"

#include "scene/stageSelect/Area1Background.h"
#include "scene/stageSelect/Area2Background.h"
#include "scene/stageSelect/Area3Background.h"
#include "scene/stageSelect/Area4Background.h"
#include "scene/stageSelect/Area5Background.h"

namespace rabbit {

// Ids are compared exactly, so "area2" counts as unknown. "AREA1" has no test of its own and
// reaches the last return, so the result is not null for any id.
std::shared_ptr<IStageSelectBackground> StageSelectBackgroundFactory::create(const std::string& areaId) {
    if (areaId == "AREA2") return std::make_shared<Area2Background>();
    if (areaId == "AREA3") return std::make_shared<Area3Background>();
    if (areaId == "AREA4") return std::make_shared<Area4Background>();
    if (areaId == "AREA5") return std::make_shared<Area5Background>();
    return std::make_shared<Area1Background>();
}

}  // namespace rabbit
