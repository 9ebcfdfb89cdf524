/*
 * Provides a friend screen's frame: curtain, designed layout, back button, back key, picture group
 * and messages. A subclass calls buildLayout() first, then adds the back button and enables the
 * back key as it needs them. Button and key both end in back(), and every departure passes through
 * leaveTo(), where leaving_ lets only the first one through. dispose() then gives back what the
 * screen registered outside itself: the key listener and the shared picture group.
 */
#include "scene/friend/FriendSubScreen.h"

#include "assets/AssetProvider.h"
#include "assets/ProfileImageAssets.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/Terminal.h"
#include "display/Curtain.h"
#include "locales/Locales.h"
#include "platform/display/DisplayEvents.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "scene/StageSelectScene.h"
#include "ui/controll/ImageButton.h"
#include "ui/design/UIDesigner.h"
#include "ui/utils/playSystemSound.h"

namespace rabbit {

FriendSubScreen::FriendSubScreen(std::shared_ptr<UserData> userdata, MapReturnRecord prevScene)
    : userdata_(std::move(userdata)), prevScene_(std::move(prevScene)) {
    background->addChild(std::make_shared<Curtain>());
    // An empty listener holds the back key's place, so a press does nothing here until
    // enableBackKey() replaces it.
    backKey_ = BackKeyListener::make([] {});
    Terminal::attachBackKeyListener(backKey_);
}

FriendSubScreen::~FriendSubScreen() {
    if (!isDisposed()) FriendSubScreen::dispose();
}

std::unique_ptr<AbstractScene> FriendSubScreen::menuScene(std::shared_ptr<UserData> userdata,
                                                          const MapReturnRecord& prevScene) {
    // The friend menu is not in this build yet: its own way back, the map where it was left.
    return std::make_unique<StageSelectScene>(std::move(userdata), prevScene.areaId, prevScene.nodeId, std::nullopt);
}

void FriendSubScreen::back() {
    if (leaving_) return;
    playSystemSound("SE_SYS_CANCEL");
    // The function copies the player and the record, so it does not depend on this screen's
    // members when it runs later.
    auto user = userdata_;
    auto record = prevScene_;
    leaveTo([user, record] { return menuScene(user, record); });
}

void FriendSubScreen::buildLayout(const std::string& component) {
    // The three checks name the component and stop early; the first two also guard the pointers
    // dereferenced in the getComponent() call.
    if (!SystemAssets::assets) throw platform::Error("[" + component + "] the system group is not loaded");
    auto design = SystemAssets::assets->getXML(SystemAssets::DESIGN_UI);
    if (!design) throw platform::Error("[" + component + "] the interface design is not loaded");
    layout_ = UIDesigner::getComponent(component, *design, *SystemAssets::assets, DEFAULT_FONT);
    // A layout without children is taken to mean that the design has no component of this name.
    if (layout_->numChildren() == 0) throw platform::Error("[" + component + "] the interface design has no such layout");
    const AppInfo::View view = AppInfo::view();
    layout_->alignPivot();
    layout_->setPosition(view.x + view.width / 2, view.y + view.height / 2);
    background->addChild(layout_);
}

void FriendSubScreen::addBackButton(platform::Sprite& layer) {
    const AppInfo::View view = AppInfo::view();
    // Needs the loaded system group, which buildLayout() checks, so that has to run first.
    backButton_ = std::make_shared<ImageButton>(SystemAssets::assets->getImage("BTN_BACK"));
    // back() plays the cancel sound itself; the button's own would sound on top of it.
    backButton_->setPlaySE(false);
    // Only x is measured from the view's left edge, so the button keeps its distance from the edge
    // when the view's width changes; y is fixed.
    backButton_->setPosition(view.left() + SceneHost::BACK_BUTTON_X, SceneHost::BACK_BUTTON_Y);
    backButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { back(); });
    layer.addChild(backButton_);
}

void FriendSubScreen::enableBackKey() {
    // The old listener goes first, since backKey_ is about to be overwritten and dispose() can
    // detach only the one it holds.
    Terminal::detachBackKeyListener(backKey_);
    // The token is captured by value, so the listener can tell that the screen's lifetime is over
    // before it touches the screen.
    backKey_ = BackKeyListener::make([this, token = lifetime()] {
        if (!token.isCancelled()) back();
    });
    Terminal::attachBackKeyListener(backKey_);
}

void FriendSubScreen::startPictureGroup() {
    // The group of the screen before is released before the shared pointer is replaced, so only
    // one group is current at a time.
    if (ProfileImageAssets::assets) ProfileImageAssets::assets->dispose();
    pictures_ = std::make_shared<AssetProvider>();
    ProfileImageAssets::assets = pictures_;
}

void FriendSubScreen::leaveTo(std::function<std::unique_ptr<AbstractScene>()> make) {
    if (leaving_) return;
    // Set before the change is posted: until that turn comes, further calls to back() or leaveTo()
    // return at once and the locked screen takes no touches.
    leaving_ = true;
    lockScreen(true);
    postLater([this, make = std::move(make)] { changeScene(make()); });
}

platform::Promise<void> FriendSubScreen::say(const std::string& text) {
    // layout_ is null until buildLayout() has run, so an early message is logged under the class
    // name.
    platform::Log::info("[" + (layout_ ? layout_->componentName() : std::string("FriendSubScreen")) + "] says: " + text);
    return showConfirmSmall(text, true);
}

platform::Promise<void> FriendSubScreen::sayConnectFailure(const platform::Error& e) {
    return say(Locales::text("connect_failure", e.code()));
}

void FriendSubScreen::lockScreen(bool value, double brightness) {
    AbstractScene::lockScreen(value, brightness);
    // Both layers take touches exactly when the screen is unlocked, whichever brightness is passed
    // to the base.
    background->setTouchable(!value);
    foreground->setTouchable(!value);
}

void FriendSubScreen::dispose() {
    if (isDisposed()) return;
    // Detaches whichever listener is current, the empty one or the one from enableBackKey(); the
    // base is disposed last, after the parts this class added.
    Terminal::detachBackKeyListener(backKey_);
    // The pictures were this screen's; one arriving later is dropped by its loader. The next
    // screen, built before this one leaves, may have made its own group already.
    if (pictures_) {
        pictures_->dispose();
        if (ProfileImageAssets::assets == pictures_) ProfileImageAssets::assets.reset();
        pictures_.reset();
    }
    AbstractScene::dispose();
}

}  // namespace rabbit
