/*
 * Builds a placeholder screen from a two-colour backdrop, a centred caption and a back button. The
 * button and the back key both end in goBack, which runs the stored callback on a later turn; the
 * key listener is attached in the constructor and detached in dispose.
 */
#include "scene/StandInScene.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/Terminal.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Quad.h"
#include "platform/runtime/Log.h"
#include "ui/controll/ImageButton.h"
#include "ui/utils/playSystemSound.h"

namespace rabbit {

namespace {
constexpr double TEXT_SIZE = 48;
constexpr double BACK_INSET = 100;
}  // namespace

StandInScene::StandInScene(const std::string& name, const std::string& detail, std::function<void()> back)
    : text_(name + (detail.empty() ? "" : "\n" + detail)), goBack_(std::move(back)) {
    const AppInfo::View view = AppInfo::view();
    auto backdrop = std::make_shared<platform::Quad>(view.width, view.height, 0xFFF8E7);
    backdrop->setVertexColor(2, 0xBFE6C3);
    backdrop->setVertexColor(3, 0xBFE6C3);
    backdrop->setPosition(view.x, view.y);
    background->addChild(backdrop);
    nameText_ = std::make_shared<platform::TextField>(view.width, 400, text_,
                                                      platform::TextFormat("RocknRollStd", TEXT_SIZE, 0x1D3557, "center", "center"));
    nameText_->setPosition(view.x, view.y + view.height / 2 - 200);
    background->addChild(nameText_);
    // Without the system group there is no picture for the button, and the back key is then the
    // one input wired to goBack.
    if (SystemAssets::assets) {
        backButton_ = std::make_shared<ImageButton>(SystemAssets::assets->getImage("BTN_BACK"));
        // goBack plays the cancel sound for button and key alike, so the button's own sound would
        // double it.
        backButton_->setPlaySE(false);
        backButton_->setPosition(view.left() + BACK_INSET, view.height);
        backButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { goBack(); });
        foreground->addChild(backButton_);
    }
    backKey_ = BackKeyListener::make([this, token = lifetime()] {
        if (!token.isCancelled()) goBack();
    });
    Terminal::attachBackKeyListener(backKey_);
    platform::Log::info("[" + name + "] " + detail + " (a stand-in: this build has no such screen yet)");
}

void StandInScene::showPicture(std::shared_ptr<platform::DisplayObject> picture) {
    const AppInfo::View view = AppInfo::view();
    picture->alignPivot();
    picture->setPosition(view.x + view.width / 2, view.y + view.height / 2 + 120);
    background->addChild(picture);
}

StandInScene::~StandInScene() {
    // Inside a destructor a derived override is out of reach, so this class's dispose is named
    // outright.
    if (!isDisposed()) StandInScene::dispose();
}

void StandInScene::goBack() {
    // The flag is not cleared again, so a second press before the scene changes cannot run the
    // callback twice.
    if (leaving_) return;
    leaving_ = true;
    playSystemSound("SE_SYS_CANCEL");
    postLater([this] { goBack_(); });
}

void StandInScene::dispose() {
    if (isDisposed()) return;
    Terminal::detachBackKeyListener(backKey_);
    AbstractScene::dispose();
}

}  // namespace rabbit
