#include "scene/TitleScene.h"

#include "core/AppInfo.h"
#include "scene/DeveloperStageStart.h"
#include "ui/utils/DisplayProperty.h"
#include "platform/runtime/Log.h"
#include "platform/tween/Easing.h"

namespace rabbit {

TitleScene::TitleScene(std::shared_ptr<UserData> userdata, std::string initialState, std::optional<std::string> areaId,
                       bool fromSplashScene)
    : userdata_(std::move(userdata)),
      initialState_(std::move(initialState)),
      areaId_(std::move(areaId)),
      fromSplashScene_(fromSplashScene) {
    const AppInfo::View view = AppInfo::view();
    auto backdrop = std::make_shared<platform::Quad>(view.width, view.height, 0xF4FBFD);
    backdrop->setVertexColor(2, 0xA8D8EA);
    backdrop->setVertexColor(3, 0xA8D8EA);
    backdrop->setPosition(view.x, view.y);
    background->addChild(backdrop);
    nameText_ = std::make_shared<platform::TextField>(
        view.width, 200, "TitleScene\n" + initialState_ + (areaId_ ? " " + *areaId_ : ""),
        platform::TextFormat("RocknRollStd", 56, 0x1D3557, "center", "center"));
    nameText_->setPosition(view.x, view.y + view.height / 2 - 100);
    background->addChild(nameText_);
    platform::Log::info("[TitleScene] " + initialState_ + (fromSplashScene_ ? " (from the splash)" : ""));

    if (fromSplashScene_) {
        whiteFade_ = std::make_shared<platform::Quad>(view.width, view.height, 0xFFFFFF);
        whiteFade_->setPosition(view.x, view.y);
        foreground->addChild(whiteFade_);
        std::weak_ptr<platform::Quad> fade = whiteFade_;
        fadeTween_ = platform::Tween::seconds(WHITE_FADE_TIME, platform::Easing::sineIn)
                         .fromTo(DisplayProperty::alpha(whiteFade_.get()), 1, 0);
        fadeTween_.onComplete([fade] {
            if (auto f = fade.lock()) f->removeFromParent(true);
        });
        fadeTween_.playManual();
    }
    if (fromSplashScene_ && DeveloperStageStart::requestedNode()) {
        developerStage_ = std::make_unique<DeveloperStageStart>(
            *this, userdata_, *DeveloperStageStart::requestedNode(),
            [this](std::unique_ptr<AbstractScene> next) { changeScene(std::move(next)); });
        postLater([this] { developerStage_->run().done([] {}, [](const platform::Error&) {}); });
    }
}

TitleScene::~TitleScene() {
    if (!isDisposed()) TitleScene::dispose();
}

void TitleScene::onUpdate() { fadeTween_.step(); }

void TitleScene::dispose() {
    if (isDisposed()) return;
    fadeTween_.stop();
    developerStage_.reset();
    AbstractScene::dispose();
}

}  // namespace rabbit
