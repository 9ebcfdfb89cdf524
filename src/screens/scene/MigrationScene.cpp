#include "scene/MigrationScene.h"

#include "scene/TitleScene.h"

namespace rabbit {

MigrationScene::MigrationScene(std::shared_ptr<UserData> userdata, int from)
    : StandInScene("MigrationScene", from == 1 ? "from the settings" : "from the title",
                   [this] {
                       changeScene(std::make_unique<TitleScene>(userdata_, from_ == 1 ? TitleScene::SETTING : TitleScene::TITLE));
                   }),
      userdata_(std::move(userdata)),
      from_(from) {}

}  // namespace rabbit
