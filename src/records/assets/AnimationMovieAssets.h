// AnimationMovieAssets: the asset group of the stage map's event animation being played.
#pragma once

#include <memory>

#include "assets/AssetGroupSlot.h"

namespace rabbit {

class AssetProvider;

struct AnimationMovieAssets {
    static inline const AssetGroupSlot assets{AssetGroup::AnimationMovie};

    // Followed by the event node's id: the animation entry's id and name.
    static constexpr const char* ID_PREFIX = "MINI_ANIME::";
};

}  // namespace rabbit
