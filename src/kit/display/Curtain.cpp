/*
 * Builds a view-sized scrolling backdrop, sized and placed from the view at construction.
 */
#include "display/Curtain.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"

namespace rabbit {

namespace {
// Falls back to the placeholder texture while no system assets are set, so a curtain can still be
// built.
std::shared_ptr<platform::Texture> transitionTexture() {
    return SystemAssets::assets ? SystemAssets::assets->getTexture(Curtain::TEXTURE) : AssetProvider::placeholder();
}
}  // namespace

Curtain::Curtain() : Curtain(transitionTexture()) {}

Curtain::Curtain(std::shared_ptr<platform::Texture> tile)
    : ScrollImage(tile, AppInfo::view().width, AppInfo::view().height) {
    setPosition(AppInfo::view().x, 0);
    scroll(SHIFT_X, 0);
}

}  // namespace rabbit
