/*
 * Serves the sample content tree from a loopback server, reads its catalogue, loads the requested
 * assets and publishes the provider as the global system group with its locale texts. The order
 * matters: cache folder, server and catalogue are in place before the first load. Destruction
 * withdraws these globals again.
 */
#include "support/kit/SampleSystemGroup.h"

#include <pugixml.hpp>

#include "assets/AssetList.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "assets/SystemAssets.h"
#include "locales/Locales.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "support/TestSupport.h"
#include "support/assets/AssetServer.h"
#include "support/assets/MemoryRevisionStore.h"
#include "support/kit/SampleGameGroup.h"

namespace testsupport {

namespace {
const std::filesystem::path& tree() {
    static const std::filesystem::path t = std::filesystem::path(RABBIT_CONTENT_DIR) / rabbit::AssetProvider::ASSETS_PATH;
    return t;
}
}  // namespace

const std::vector<std::string>& SampleSystemGroup::kitAssets() {
    static const std::vector<std::string> ids{"LOCALE",       "DESIGN_UI",    "SHEET_POPUP",           "SHEET_KIT",
                                              "SHEET_SYSTEM", "TEXTURE_HOLE", "TEXTURE_TRANSITION_BG", "SHEET_SHOP"};
    return ids;
}

SampleSystemGroup::SampleSystemGroup(const std::vector<std::string>& ids)
    : cache_(std::make_unique<TempDir>()), server_(std::make_unique<AssetServer>(tree())) {
    platform::Settings::set("CACHE_DIR", cache_->path().string());
    server_->use();
    const std::string rule = rabbit::AssetList::RULE_FILE;
    // The rule file decides which catalogue is read; the platform name is fixed to "Linux", so the
    // choice does not depend on the machine running the tests.
    const std::string catalogue =
        rabbit::AssetList::chooseCatalogue(platform::Files::read(tree() / rule), std::string("Linux"));
    rabbit::AssetList::readCatalogue(platform::Files::read(tree() / catalogue), catalogue);
    provider_ = std::make_shared<rabbit::AssetProvider>();
    loadSampleAssets(*provider_, ids, "SampleSystemGroup");
    rabbit::SystemAssets::assets = provider_;
    // The texts are loaded only when the provider has the locale, so a group made without it
    // leaves Locales untouched here.
    if (auto locale = provider_->getLocale(rabbit::SystemAssets::LOCALE_JP)) rabbit::Locales::load(*locale);
}

SampleSystemGroup::~SampleSystemGroup() {
    // A provider installed by someone else since then is left alone, but the locale texts and the
    // Assets state below are cleared in either case.
    if (rabbit::SystemAssets::assets == provider_) rabbit::SystemAssets::assets.reset();
    provider_->dispose();
    rabbit::Locales::unload();
    rabbit::Assets::clear();
}

}  // namespace testsupport
