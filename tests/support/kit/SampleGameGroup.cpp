/*
 * Loads named assets one at a time through a provider, then publishes that provider as the global
 * game group until the object is destroyed. The loading helper also serves the other sample
 * groups.
 */
#include "support/kit/SampleGameGroup.h"

#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "support/assets/MemoryRevisionStore.h"
#include "support/kit/SampleSystemGroup.h"

namespace testsupport {

void loadSampleAssets(rabbit::AssetProvider& provider, const std::vector<std::string>& ids, const std::string& fixture) {
    MemoryRevisionStore store;
    auto& loop = platform::EventLoop::current();
    for (const auto& id : ids) {
        auto p = provider.load(id, store);
        // A loop that gives up while the load is pending and a load that is rejected both end in
        // the same error.
        if (!loop.runUntil([&] { return !p.isPending(); }) || !p.isFulfilled())
            throw platform::Error("[" + fixture + "] the sample asset " + id + " did not load");
    }
}

std::vector<std::string> playWindowSystemAssets() {
    auto ids = SampleSystemGroup::kitAssets();
    // The forbidden mark over item icons is the HUD's own.
    for (const char* id : {"SHEET_GAME_WINDOW", "SHEET_HUD", "SHEET_ITEM_ICON", "DESIGN_GAME_UI"}) ids.push_back(id);
    return ids;
}

SampleGameGroup::SampleGameGroup(const std::vector<std::string>& ids) : provider_(std::make_shared<rabbit::AssetProvider>()) {
    loadSampleAssets(*provider_, ids, "SampleGameGroup");
    // Installed only after every load succeeded, so a throw leaves the previous group in place.
    rabbit::GameAssets::assets = provider_;
}

SampleGameGroup::~SampleGameGroup() {
    // Cleared only if it is still this provider, so a group installed later survives.
    if (rabbit::GameAssets::assets == provider_) rabbit::GameAssets::assets.reset();
    provider_->dispose();
}

}  // namespace testsupport
