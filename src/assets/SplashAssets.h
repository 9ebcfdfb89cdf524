// SplashAssets: the asset group of the splash screen: one texture.
#pragma once

#include <memory>

namespace rabbit {

class AssetProvider;

struct SplashAssets {
    static inline std::shared_ptr<AssetProvider> assets;

    // Id and name of the splash texture entry.
    static constexpr const char* SPLASH_IMAGE = "SPLASH_IMAGE";
};

}  // namespace rabbit
