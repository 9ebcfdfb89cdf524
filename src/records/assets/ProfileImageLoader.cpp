/*
 * Turns a picture address into a cache entry, loads it through the profile provider and shows the
 * result as a child image. The load finishes later, so its handlers first check that the loader
 * still exists and is not disposed. Without a usable address or a provider, a system picture is
 * shown at once.
 */
#include "assets/ProfileImageLoader.h"

#include "assets/AssetProvider.h"
#include "assets/ProfileImageAssets.h"
#include "assets/SystemAssets.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Log.h"
#include "utils/sha1.h"

namespace rabbit {

namespace {

// The load handlers pass disposed as true also when the loader no longer exists.
void trace(const std::string& what, const std::string& key, bool disposed) {
    platform::Log::debug("[ProfileImageLoader] " + what + " id = " + key + " disposed = " + (disposed ? "true" : "false"));
}

}  // namespace

ProfileImageLoader::ProfileImageLoader(double iconSize) : provider_(ProfileImageAssets::assets), iconSize_(iconSize) {}

// Falls back to the provider's placeholder while the system group has no provider.
std::shared_ptr<platform::Texture> ProfileImageLoader::systemPicture(const char* name) {
    return SystemAssets::assets ? SystemAssets::assets->getTexture(name) : AssetProvider::placeholder();
}

void ProfileImageLoader::load(const std::optional<std::string>& address, RevisionStoreRef userData) {
    std::optional<std::string> key = address ? sha1(*address) : std::nullopt;
    // A key exists only when there is an address, so reading *address after the first test is
    // valid.
    if (!key || *address == "na") {
        trace("LOAD DEFAULT", key.value_or(""), isDisposed());
        show(systemPicture(DEFAULT_IMAGE));
        return;
    }
    // The hash of the address serves as the entry's id and cache file name, so the same address
    // leads to the same cached file. The full address goes only into the remote path.
    entry_.emplace(AssetType::PNG_TEXTURE, *key, *key, AssetProvider::CACHE_PREFIX + *key,
                   AssetProvider::REMOTE_PREFIX_PI + *address, 0, nlohmann::json{{"non_encrypted", true}});
    if (!provider_) {
        trace("LOAD FAILURE", *key, isDisposed());
        show(systemPicture(FAILURE_IMAGE));
        return;
    }
    // A weak reference lets the loader go while the load runs; the success handler holds the
    // provider strongly, as it still has to fetch the texture from it.
    std::weak_ptr<platform::DisplayObject> weak = weak_from_this();
    std::shared_ptr<AssetProvider> provider = provider_;
    const std::string id = *key;
    provider->loadAsset(*entry_, userData)
        .then(
            [weak, provider, id] {
                auto self = std::static_pointer_cast<ProfileImageLoader>(weak.lock());
                trace("LOAD SUCCESS", id, !self || self->isDisposed());
                if (self && !self->isDisposed()) self->show(provider->getTexture(id));
            },
            [weak, id](const platform::Error&) {
                auto self = std::static_pointer_cast<ProfileImageLoader>(weak.lock());
                trace("LOAD FAILURE", id, !self || self->isDisposed());
                if (self && !self->isDisposed()) self->show(systemPicture(FAILURE_IMAGE));
            })
        .done();
}

void ProfileImageLoader::show(const std::shared_ptr<platform::Texture>& texture) {
    if (isDisposed()) return;
    auto image = std::make_shared<platform::Image>(texture);
    image->alignPivot();
    image->setX(0);
    image->setY(0);
    // Both sides get the same size, so a picture that is not square is stretched: with the default
    // 74, one of 100 by 50 shows as 74 by 74.
    image->setWidth(iconSize_);
    image->setHeight(iconSize_);
    addChild(image);
}

// A running load is not cancelled here; its handlers see the disposed state and show nothing.
void ProfileImageLoader::dispose() { platform::Sprite::dispose(); }

}  // namespace rabbit
