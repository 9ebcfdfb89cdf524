// ProfileImageLoader: shows a player's profile picture, fetched once per address into the cache
// of the profile group, or the system group's default or failure picture.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "assets/Asset.h"
#include "assets/RevisionStoreRef.h"
#include "platform/display/Sprite.h"
#include "platform/display/Texture.h"

namespace rabbit {

class AssetProvider;

class ProfileImageLoader : public platform::Sprite {
public:
    static constexpr double DEFAULT_ICON_SIZE = 74;
    static constexpr const char* DEFAULT_IMAGE = "FR_DEFAULT_IMAGE0000";
    static constexpr const char* FAILURE_IMAGE = "FR_DEFAULT_IMAGE_F0000";

    // Takes the profile group's provider as it stands now. Make loaders with std::make_shared.
    explicit ProfileImageLoader(double iconSize = DEFAULT_ICON_SIZE);

    // Starts showing the picture of the address; returns at once. No address, an empty one or
    // "na" shows the default picture without any download.
    void load(const std::optional<std::string>& address, RevisionStoreRef userData);
    void dispose() override;

    double iconSize() const { return iconSize_; }
    // The entry made for the last address, once load has been called with one.
    const std::optional<Asset>& entry() const { return entry_; }

private:
    void show(const std::shared_ptr<platform::Texture>& texture);
    static std::shared_ptr<platform::Texture> systemPicture(const char* name);

    std::shared_ptr<AssetProvider> provider_;
    std::optional<Asset> entry_;
    double iconSize_;
};

}  // namespace rabbit
