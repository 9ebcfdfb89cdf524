// ProfileImageAssets: the asset group of the players' profile pictures.
#pragma once

#include <memory>

#include "assets/AssetGroupSlot.h"

namespace rabbit {

class AssetProvider;

struct ProfileImageAssets {
    static inline const AssetGroupSlot assets{AssetGroup::ProfileImage};
};

}  // namespace rabbit
