/*
 * Builds a screen from one layout of the loaded interface design and manages its back action,
 * touch lock and departure. One back key listener is attached at a time: a silent one from the
 * constructor, exchanged by enableBack and detached by dispose. leaveTo locks the screen at once
 * but builds and enters the next scene on a later turn.
 */
#include "scene/DesignedScreen.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/Terminal.h"
#include "display/Curtain.h"
#include "platform/display/DisplayEvents.h"
#include "platform/runtime/Error.h"
#include "ui/controll/ImageButton.h"
#include "ui/design/UIDesigner.h"
#include "ui/window/SceneHost.h"

namespace rabbit {

namespace {
constexpr const char* DEFAULT_FONT = "RocknRollStd";
}

// Throws unless the system group and its design are loaded; an unknown component is recognised by
// its layout having no children. With view.x -20, width 680 and offsetX 30, the layout's centre
// lands at x = -20 + 340 + 30 = 350.
DesignedScreen::DesignedScreen(const std::string& component, double offsetX) {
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

// The qualified call runs this class's dispose; a subclass override is out of reach by now.
DesignedScreen::~DesignedScreen() {
    if (!isDisposed()) DesignedScreen::dispose();
}

void DesignedScreen::enableBack(std::function<void()> back, std::shared_ptr<platform::Sprite> layer) {
    back_ = std::move(back);
    const AppInfo::View view = AppInfo::view();
    backButton_ = std::make_shared<ImageButton>(SystemAssets::assets->getImage("BTN_BACK"));
    backButton_->setPlaySE(false);
    backButton_->setPosition(view.left() + SceneHost::BACK_BUTTON_X, SceneHost::BACK_BUTTON_Y);
    backButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) {
        if (back_) back_();
    });
    (layer ? layer : foreground)->addChild(backButton_);
    // Detached before backKey_ is overwritten, since no other reference to the silent listener is
    // kept here.
    Terminal::detachBackKeyListener(backKey_);
    backKey_ = BackKeyListener::make([this, token = lifetime()] {
        if (!token.isCancelled() && back_) back_();
    });
    Terminal::attachBackKeyListener(backKey_);
}

// leaving_ is never reset, so a second call is dropped and its make never runs.
void DesignedScreen::leaveTo(std::function<std::unique_ptr<AbstractScene>()> make) {
    if (leaving_) return;
    leaving_ = true;
    lockScreen(true);
    postLater([this, make = std::move(make)] { changeScene(make()); });
}

void DesignedScreen::lockScreen(bool value, double brightness) {
    AbstractScene::lockScreen(value, brightness);
    background->setTouchable(!value);
    foreground->setTouchable(!value);
}

void DesignedScreen::dispose() {
    if (isDisposed()) return;
    Terminal::detachBackKeyListener(backKey_);
    AbstractScene::dispose();
}

}  // namespace rabbit
