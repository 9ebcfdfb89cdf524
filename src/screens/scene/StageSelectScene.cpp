#include "scene/StageSelectScene.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/Image.h"
#include "scene/TitleScene.h"

namespace rabbit {

StageSelectScene::StageSelectScene(std::shared_ptr<UserData> userdata, std::string areaId)
    : StandInScene("StageSelectScene", areaId,
                   [this] { changeScene(std::make_unique<TitleScene>(userdata_, TitleScene::SELECT_AREA, areaId_)); }),
      userdata_(std::move(userdata)),
      areaId_(std::move(areaId)) {
    // The name as the area's board shows it.
    if (SystemAssets::assets) showPicture(SystemAssets::assets->getImage("LABEL_" + areaId_));
}

}  // namespace rabbit
