// StageSelectAssets: the asset group of the stage-select map of one area.
#pragma once

#include <memory>

#include "assets/AssetGroupSlot.h"

namespace rabbit {

class AssetProvider;

struct StageSelectAssets {
    static inline const AssetGroupSlot assets{AssetGroup::StageSelect};

    // Followed by the area id ("STAGE_SELECT_AREA1").
    static constexpr const char* FAMILY_PREFIX = "STAGE_SELECT_";
    static constexpr const char* TEXTURE_STAGE_SELECT_ROAD = "STAGE_SELECT_ROAD0000";
    static constexpr const char* TEXTURE_STAGE_SELECT_ROAD_D = "STAGE_SELECT_ROAD_D0000";
    // Read from the system group.
    static constexpr const char* MODEL_USAGI_0001 = "USAGI_0001";
};

}  // namespace rabbit
