// ProfileImageAssets: the asset group of the players' profile pictures.
#pragma once

#include <memory>

namespace rabbit {

class AssetProvider;

struct ProfileImageAssets {
    static inline std::shared_ptr<AssetProvider> assets;
};

}  // namespace rabbit
