#include "scene/NewsScene.h"

#include "core/ApplicationInitializer.h"
#include "core/Lissovane.h"
#include "core/Terminal.h"
#include "display/Curtain.h"
#include "locales/Locales.h"
#include "net/URLDefines.h"
#include "platform/runtime/Log.h"
#include "scene/StageSelectScene.h"
#include "ui/window/WebViewDialog.h"

namespace rabbit {

NewsScene::NewsScene(std::shared_ptr<UserData> userdata, std::string areaID)
    : userdata_(std::move(userdata)), areaID_(std::move(areaID)) {
    background->addChild(std::make_shared<Curtain>());
    // Swallowed for the scene's whole life: the news are left through their OK button only.
    backKey_ = BackKeyListener::make([] {});
    Terminal::attachBackKeyListener(backKey_);
    postLater([this] { showNews(); });
}

NewsScene::~NewsScene() {
    if (!isDisposed()) NewsScene::dispose();
}

void NewsScene::showNews() {
    dialog_ = std::make_shared<WebViewDialog>(URLDefines::NEWS(), Locales::text("setting_webview_01"), false);
    // Shown once for each start-up answer that asked for it: choosing an area again goes straight
    // to the map.
    ApplicationInitializer::setAnnouncement(false);
    Lissovane::showBanner();
    platform::Log::info(TRACE + std::string("the news are shown before the map of ") + areaID_);
    bound(showUIWindow(dialog_, false)).always([this] { leave(); }).done();
}

void NewsScene::leave() {
    if (leaving_) return;
    leaving_ = true;
    Lissovane::hideBanner();
    if (dialog_) dialog_->unload();
    changeScene(std::make_unique<StageSelectScene>(userdata_, areaID_));
}

void NewsScene::dispose() {
    if (isDisposed()) return;
    Terminal::detachBackKeyListener(backKey_);
    dialog_.reset();
    userdata_.reset();
    AbstractScene::dispose();
}

}  // namespace rabbit
