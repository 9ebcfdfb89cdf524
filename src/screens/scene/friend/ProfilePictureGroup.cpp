/*
 * Keeps one screen's asset group in the shared ProfileImageAssets slot: start replaces whatever is
 * there, and dispose empties the slot only if it still holds this object's group.
 */
#include "scene/friend/ProfilePictureGroup.h"

#include "assets/AssetProvider.h"
#include "assets/ProfileImageAssets.h"

namespace rabbit {

void ProfilePictureGroup::start() {
    if (ProfileImageAssets::assets) ProfileImageAssets::assets->dispose();
    provider_ = std::make_shared<AssetProvider>();
    ProfileImageAssets::assets = provider_;
}

void ProfilePictureGroup::dispose() {
    if (!provider_) return;
    provider_->dispose();
    if (ProfileImageAssets::assets == provider_) ProfileImageAssets::assets.reset();
    provider_.reset();
}

}  // namespace rabbit
