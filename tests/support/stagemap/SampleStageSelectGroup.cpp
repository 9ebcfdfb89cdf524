/*
 * Loads one area's layout document and sprite sheet into a provider of its own and publishes that
 * provider in the game's static slot until destruction.
 */
#include "support/stagemap/SampleStageSelectGroup.h"

#include "assets/AssetProvider.h"
#include "assets/StageSelectAssets.h"
#include "support/kit/SampleGameGroup.h"

namespace testsupport {

SampleStageSelectGroup::SampleStageSelectGroup(const std::string& areaId)
    : provider_(std::make_shared<rabbit::AssetProvider>()) {
    loadSampleAssets(*provider_, {"DESIGN_STAGE_SELECT_" + areaId, "SPRITE_SHEET_STAGE_SELECT_" + areaId},
                     "SampleStageSelectGroup");
    rabbit::StageSelectAssets::assets = provider_;
}

SampleStageSelectGroup::~SampleStageSelectGroup() {
    // The slot is cleared while it still holds this provider; a group installed later keeps its
    // place.
    if (rabbit::StageSelectAssets::assets == provider_) rabbit::StageSelectAssets::assets.reset();
    provider_->dispose();
}

}  // namespace testsupport
