/*
 * Builds and drives the controls laid over a stage: item slot, pause button, lives, progress meter
 * and timer. The constructor places them from the view's edges and gathers them in layer_, which
 * starts fully transparent. In the slot, itemButton_ and the icon of the item in hand take turns:
 * the icon methods clear the old icon through resetItemIcon and install the new one through
 * setItemIcon. showSlot dresses the icon present at that moment, so it has to follow an icon
 * change. update passes each call on to the icon's controller, if there is one.
 */
#include "scene/stage/StageHud.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "game/ui/IceGauge.h"
#include "game/ui/LevelProgressMeter.h"
#include "game/ui/Lives.h"
#include "game/ui/TutorialCursor.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Log.h"
#include "ui/controll/ClipButton.h"
#include "ui/controll/SimpleButtonController.h"
#include "ui/design/DesignedSprite.h"
#include "ui/design/UIDesigner.h"
#include "utils/timeToString.h"

namespace rabbit {

namespace {

// The item icons of the slot, by item in hand.
const char* offIconOf(const std::string& itemId) {
    // The skate has no entry because showItemIcon gives it the ice gauge before asking here. An
    // unknown item yields null, which that caller answers by showing the plain button again.
    if (itemId == "skim") return ComponentID::BTN_ITEM_KASHIWA_OFF;
    if (itemId == "pestle") return ComponentID::BTN_ITEM_KINAKO_OFF;
    if (itemId == "cloud") return ComponentID::BTN_ITEM_TSUKIMI_OFF;
    if (itemId == "balloon") return ComponentID::BTN_ITEM_ISOBE_OFF;
    return nullptr;
}

std::shared_ptr<DesignedSprite> designComponent(const std::string& name) {
    auto design = SystemAssets::assets->getXML(SystemAssets::DESIGN_UI);
    if (!design) throw std::runtime_error("[StageHud] the system group has no " + std::string(SystemAssets::DESIGN_UI));
    return UIDesigner::getComponent(name, *design, *SystemAssets::assets);
}

}  // namespace

StageHud::StageHud(const AppInfo::View& view, std::function<void()> onItemButton, std::function<void()> onPauseButton) {
    // The view's origin need not be 0: with x -50 and width 700, left is -50 and right is 650.
    const double left = view.x, right = view.x + view.width, bottom = view.y + view.height;
    // The group is dereferenced at once, so the system assets must be loaded before a StageHud is
    // built.
    auto& system = *SystemAssets::assets;

    itemButton_ = std::make_shared<ClipButton>(system.getClip(BTN_ITEM_USE));
    itemButton_->addEventListener(platform::DisplayEvents::TRIGGERED,
                                  [tap = std::move(onItemButton)](platform::Event&) { tap(); });
    forbidden_ = system.getImage(FORBIDDEN);
    pauseButton_ = std::make_shared<ClipButton>(system.getClip(BTN_PAUSE));
    pauseButton_->addEventListener(platform::DisplayEvents::TRIGGERED,
                                   [tap = std::move(onPauseButton)](platform::Event&) { tap(); });
    lives_ = std::make_shared<Lives>(MAX_LIVES);
    lives_->setPosition(left + LIVES_LEFT, bottom - LIVES_BOTTOM);
    meter_ = std::make_shared<LevelProgressMeter>();
    meter_->setPosition(right - METER_RIGHT, METER_Y);
    timerPanel_ = system.getImage(GG_TIMER);
    timerPanel_->setPosition(left + TIMER_PANEL_LEFT, TIMER_PANEL_Y);
    // The text has the panel's width less a margin at each end; the lower limit of 1 keeps the
    // field's width positive when the image is narrower than both margins.
    const double frameWidth = std::max(1.0, timerPanel_->width() - TIMER_TEXT_INSET - TIMER_TEXT_END);
    timerText_ = std::make_shared<platform::TextField>(
        frameWidth, timerPanel_->height(), "",
        platform::TextFormat(SystemAssets::FONT_ROCKNROLL, TIMER_TEXT_SIZE, TIMER_TEXT_COLOR, "center", "center"));
    timerText_->setPosition(left + TIMER_PANEL_LEFT + TIMER_TEXT_INSET, TIMER_PANEL_Y);
    itemSlot_ = std::make_shared<platform::Sprite>();
    itemSlot_->setPosition(right - ITEM_SLOT_RIGHT, bottom - ITEM_SLOT_BOTTOM);
    itemSlot_->addChild(itemButton_);
    // The mark shares the slot's position but is its sibling in layer_, so swapping the icon or
    // making the slot untouchable leaves it alone.
    forbidden_->setPosition(right - ITEM_SLOT_RIGHT, bottom - ITEM_SLOT_BOTTOM);
    pauseButton_->setPosition(right - PAUSE_RIGHT, PAUSE_Y);
    pauseButton_->setVisible(true);

    layer_ = std::make_shared<platform::Sprite>();
    layer_->setAlpha(0);
    for (auto o : std::vector<std::shared_ptr<platform::DisplayObject>>{itemSlot_, forbidden_, pauseButton_, lives_, meter_,
                                                                         timerPanel_, timerText_})
        layer_->addChild(o);
    lives_->setTouchable(false);
    timerPanel_->setTouchable(false);
    timerText_->setTouchable(false);
}

StageHud::~StageHud() { dispose(); }

void StageHud::showTime(double seconds, std::optional<double> targetSeconds) {
    // Times are cut to the range and then rounded down, so -3 counts as 0 and, below the limit,
    // 61.9 counts as 61.
    auto shown = [](double s) { return timeToString(std::floor(std::clamp(s, 0.0, TIMER_MAX_SECONDS))); };
    std::string text = shown(seconds);
    if (targetSeconds) text += " / " + shown(*targetSeconds);
    timerText_->setText(text);
}

void StageHud::showSlot(const ItemSlotRules::Slot& slot) {
    itemSlot_->setTouchable(slot.tappable);
    // Unchanged keeps the mark from an earlier call, as for a step item other than the balloon or
    // skate.
    if (slot.mark != ItemSlotRules::Mark::Unchanged) forbidden_->setVisible(slot.mark == ItemSlotRules::Mark::Shown);
    // With no icon, or one that is not a DesignedSprite, the cast gives null and the dressing is
    // skipped; a missing part is skipped too.
    if (auto icon = std::dynamic_pointer_cast<DesignedSprite>(itemIcon_)) {
        if (slot.labelVisible)
            if (auto label = icon->part("label")) label->setVisible(*slot.labelVisible);
        if (slot.iconAlpha)
            if (auto picture = icon->part("icon")) picture->setAlpha(*slot.iconAlpha);
    }
}

void StageHud::resetItemIcon() {
    // This restores the empty-handed slot. The icon methods hide itemButton_ after calling it, and
    // the reverse order would leave the button showing beside the icon.
    itemButton_->setVisible(true);
    if (iconController_) {
        iconController_->dispose();
        iconController_.reset();
    }
    if (itemIcon_) itemIcon_->removeFromParent(true);
    itemIcon_.reset();
    iceGauge_.reset();
}

void StageHud::setItemIcon(std::shared_ptr<platform::DisplayObject> icon, std::function<void()> onTap, const std::string& itemId) {
    // Without onTap no controller is made, so the icon is display only, as with the ice gauge.
    if (onTap) {
        iconController_ = std::make_shared<SimpleButtonController>();
        iconController_->registerView(icon);
        iconController_->addEventListener(platform::DisplayEvents::TRIGGERED, [onTap = std::move(onTap)](platform::Event&) { onTap(); });
        iconController_->eventData = nlohmann::json{{ICON_ITEM_ID, itemId}};
    }
    itemIcon_ = icon;
    itemSlot_->addChild(icon);
}

void StageHud::showItemIcon(const std::string& itemId, std::function<void()> onCancel) {
    resetItemIcon();
    itemButton_->setVisible(false);
    // The gauge takes the icon's place and onCancel is dropped, which fits ItemSlotRules, where
    // the skate is not tappable.
    if (itemId == "skate") {
        iceGauge_ = std::make_shared<IceGauge>();
        setItemIcon(iceGauge_, nullptr, itemId);
        return;
    }
    const char* component = offIconOf(itemId);
    if (!component) {
        platform::Log::warning("[StageHud] no icon for the item " + itemId);
        // Undoes the hiding above, so an item without an icon does not leave the slot blank.
        itemButton_->setVisible(true);
        return;
    }
    setItemIcon(designComponent(component), std::move(onCancel), itemId);
}

void StageHud::showBalloonLanding(std::function<void()> onLand) {
    resetItemIcon();
    itemButton_->setVisible(false);
    // The two balloon methods set the mark themselves, hidden while landing can be asked for and
    // shown once landed, whereas showItemIcon leaves it untouched. A later showSlot can still
    // change it.
    forbidden_->setVisible(false);
    setItemIcon(designComponent(ComponentID::BTN_ITEM_ISOBE_LANDING), std::move(onLand), "balloon");
}

void StageHud::showBalloonLanded(std::function<void()> onCancel) {
    resetItemIcon();
    itemButton_->setVisible(false);
    forbidden_->setVisible(true);
    setItemIcon(designComponent(ComponentID::BTN_ITEM_ISOBE_OFF), std::move(onCancel), "balloon");
}

void StageHud::showTutorialHand() {
    // A hand already showing is kept, so repeated calls do not stack cursors.
    if (tutorialHand_) return;
    tutorialHand_ = std::make_shared<TutorialCursor>();
    tutorialHand_->setPosition(TUTORIAL_CURSOR_X, TUTORIAL_CURSOR_Y);
    layer_->addChild(tutorialHand_);
}

void StageHud::fadeTutorialHand() {
    if (!tutorialHand_) return;
    tutorialHand_->fadeOutAndVanish();
    // The pointer is dropped at once while the cursor fades out in layer_. A second call then does
    // nothing, and showTutorialHand can add a new hand meanwhile.
    tutorialHand_.reset();
}

void StageHud::update() {
    if (iconController_) iconController_->update();
}

// The destructor calls this as well, so it can run twice; clearing iconController_ makes update
// and a second pass skip it.
void StageHud::dispose() {
    if (iconController_) iconController_->dispose();
    iconController_.reset();
    if (tutorialHand_) tutorialHand_->dispose();
}

}  // namespace rabbit
