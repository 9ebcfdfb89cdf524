// SplashAssets: the asset group of the splash screen: one texture.
#pragma once

#include <memory>

#include "assets/AssetGroupSlot.h"

namespace rabbit {

class AssetProvider;

struct SplashAssets {
    static inline const AssetGroupSlot assets{AssetGroup::Splash};

    // Id and name of the splash texture entry.
    static constexpr const char* SPLASH_IMAGE = "SPLASH_IMAGE";
};

}  // namespace rabbit
