// TitleAssets: the asset group of the title screen.
#pragma once

#include <memory>

#include "assets/AssetGroupSlot.h"

namespace rabbit {

class AssetProvider;

struct TitleAssets {
    static inline const AssetGroupSlot assets{AssetGroup::Title};

    static constexpr const char* FAMILY = "TITLE";
    static constexpr const char* DESIGN_TITLE = "DESIGN_TITLE";
    static constexpr const char* TITLE_TEXTURE_STEP = "STEP01";
    // Taken from the system group by the title screen.
    static constexpr const char* TITLE_ANIMATION = "REEL_TITLE";
    // Played from the system group.
    static constexpr const char* BGM_TITLE = "BGM_TITLE";
};

}  // namespace rabbit
