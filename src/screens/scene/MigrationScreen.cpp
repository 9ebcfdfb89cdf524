#include "scene/MigrationScreen.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/Terminal.h"
#include "display/Curtain.h"
#include "platform/display/DisplayEvents.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "scene/MigrationScene.h"
#include "scene/TitleScene.h"
#include "ui/controll/ImageButton.h"
#include "ui/design/UIDesigner.h"
#include "ui/window/SceneHost.h"

namespace rabbit {

namespace {
constexpr const char* DEFAULT_FONT = "RocknRollStd";
}

std::string MigrationScreen::returnState() {
    return MigrationScene::FROM() == MigrationScene::FROM_SETTING ? TitleScene::SETTING : TitleScene::TITLE;
}

MigrationScreen::MigrationScreen(std::shared_ptr<UserData> userdata, const std::string& component, double offsetX)
    : userdata_(std::move(userdata)) {
    if (!SystemAssets::assets) throw platform::Error("[" + component + "] the system group is not loaded");
    auto design = SystemAssets::assets->getXML(SystemAssets::DESIGN_UI);
    if (!design) throw platform::Error("[" + component + "] the interface design is not loaded");
    background->addChild(std::make_shared<Curtain>());
    layout_ = UIDesigner::getComponent(component, *design, *SystemAssets::assets, DEFAULT_FONT);
    if (layout_->numChildren() == 0) throw platform::Error("[" + component + "] the interface design has no such layout");
    const AppInfo::View view = AppInfo::view();
    layout_->alignPivot();
    layout_->setPosition(view.x + view.width / 2 + offsetX, view.y + view.height / 2);
    background->addChild(layout_);
    // Until a screen gives the back key an action it does nothing here.
    backKey_ = BackKeyListener::make([] {});
    Terminal::attachBackKeyListener(backKey_);
}

MigrationScreen::~MigrationScreen() {
    if (!isDisposed()) MigrationScreen::dispose();
}

void MigrationScreen::enableBack(std::function<void()> back) {
    back_ = std::move(back);
    const AppInfo::View view = AppInfo::view();
    backButton_ = std::make_shared<ImageButton>(SystemAssets::assets->getImage("BTN_BACK"));
    backButton_->setPlaySE(false);
    backButton_->setPosition(view.left() + SceneHost::BACK_BUTTON_X, SceneHost::BACK_BUTTON_Y);
    backButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) {
        if (back_) back_();
    });
    foreground->addChild(backButton_);
    Terminal::detachBackKeyListener(backKey_);
    backKey_ = BackKeyListener::make([this, token = lifetime()] {
        if (!token.isCancelled() && back_) back_();
    });
    Terminal::attachBackKeyListener(backKey_);
}

void MigrationScreen::leaveTo(std::function<std::unique_ptr<AbstractScene>()> make) {
    if (leaving_) return;
    leaving_ = true;
    lockScreen(true);
    postLater([this, make = std::move(make)] { changeScene(make()); });
}

void MigrationScreen::leaveToTitle() {
    auto user = userdata_;
    leaveTo([user] { return std::make_unique<TitleScene>(user, returnState(), std::nullopt); });
}

platform::Promise<void> MigrationScreen::say(const std::string& text) {
    platform::Log::info("[" + layout_->componentName() + "] says: " + text);
    return showConfirmSmall(text, true);
}

void MigrationScreen::setTitle(const std::string& text) {
    layout_->setText("textTitle", text);
    layout_->setTextAlign("textTitle", "center", "center");
}

void MigrationScreen::lockScreen(bool value, double brightness) {
    AbstractScene::lockScreen(value, brightness);
    background->setTouchable(!value);
    foreground->setTouchable(!value);
}

void MigrationScreen::dispose() {
    if (isDisposed()) return;
    Terminal::detachBackKeyListener(backKey_);
    AbstractScene::dispose();
}

}  // namespace rabbit
