/*
 * Loads the title assets through a provider of its own, then publishes it as the global title
 * group until destruction.
 */
#include "support/kit/SampleTitleGroup.h"

#include "assets/AssetProvider.h"
#include "assets/TitleAssets.h"
#include "support/kit/SampleGameGroup.h"

namespace testsupport {

const std::vector<std::string>& SampleTitleGroup::titleAssets() {
    static const std::vector<std::string> ids{"DESIGN_TITLE", "SHEET_TITLE"};
    return ids;
}

SampleTitleGroup::SampleTitleGroup(const std::vector<std::string>& ids) : provider_(std::make_shared<rabbit::AssetProvider>()) {
    loadSampleAssets(*provider_, ids, "SampleTitleGroup");
    rabbit::TitleAssets::assets = provider_;
}

SampleTitleGroup::~SampleTitleGroup() {
    // Another provider may have been installed meanwhile; only this object's own is withdrawn,
    // though its provider is disposed either way.
    if (rabbit::TitleAssets::assets == provider_) rabbit::TitleAssets::assets.reset();
    provider_->dispose();
}

}  // namespace testsupport
