/*
 * Gives item windows their shared parts and leaves it to subclasses to drive them. The constructor
 * fills the info list with icons, which placeBadge and itemAt then read; placeBadge adds the stock
 * and popup values, and showPopup reads the tail position back. Tweens are built by the factory
 * methods, started by the play methods in manual mode, and advance when stepTweens is called.
 * Touches arrive through two inputs, the second made once the window has a stage.
 */
#include "ui/window/AbstractItemWindow.h"

#include <cmath>

#include <pugixml.hpp>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/design/UIDesigner.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/window/Badge.h"
#include "ui/window/ButtonType.h"
#include "ui/window/ItemTable.h"

namespace rabbit {

namespace {

constexpr double BADGE_RIGHT = 20;
constexpr double BADGE_DOWN = 30;

// Callers dereference the result within one expression; the returned shared pointer lives until
// that expression ends, so the document outlasts the component build.
std::shared_ptr<const pugi::xml_document> design(const char* name) {
    auto xml = SystemAssets::assets->getXML(name);
    if (!xml)
        throw platform::Error::named("IllegalOperationError", std::string("[AbstractItemWindow] the design document ") + name + " is not loaded");
    return xml;
}

}  // namespace

AbstractItemWindow::AbstractItemWindow(UserData& userdata) : UIWindow(ComponentID::USE_ITEM), userdata(userdata) {
    // Touches on the window and its children, in window coordinates; the whole stage's once the
    // window is on it.
    input = std::make_unique<TouchInput>();
    addEventListener(platform::DisplayEvents::TOUCH, [this](platform::Event& e) {
        if (input) input->onTouchEvent(e, *this);
    });
    // A window already on a stage may get no further added event, so it is watched at once;
    // otherwise the listener waits for that event.
    if (stage())
        watchWholeStage();
    else
        stageListener_ = addEventListener(platform::DisplayEvents::ADDED_TO_STAGE, [this](platform::Event&) { watchWholeStage(); });

    titleText_ = getTextField("textTitle");
    // In the middle of its title bar.
    titleText_->setAlign("center", "center");
    // The table's order becomes the order of itemIdList_, which decides which item itemAt finds
    // first.
    for (const ItemTable::Entry& e : ItemTable::ITEMS) {
        itemIdList_.push_back(e.itemId);
        infoDic_.setIcon(e.itemId, layout->part(e.icon));
        infoDic_.setDarkIcon(e.itemId, layout->part(e.darkIcon));
    }

    const AppInfo::View view = AppInfo::view();
    buttonItemShop = std::make_shared<SpriteButton>(SystemAssets::assets->getImage(BTN_ITEM_SHOP));
    // The inset is measured on the screen, then the window's own position is subtracted because
    // the button is its child. With a view from 0 to 640 and the window at x 20, x is 640 - 20 -
    // 100 = 520, which is 540 on the screen.
    shopButtonBasePoint_ = {view.x + view.width - x() - SHOP_BUTTON_INSET, AppInfo::STAGE_HEIGHT - y() - SHOP_BUTTON_INSET};
    buttonItemShop->setPosition(shopButtonBasePoint_.x, shopButtonBasePoint_.y);
    addChild(buttonItemShop);

    registerButtonWithSound("buttonClose", std::string(ButtonType::CLOSE), std::string(SystemAssets::SE_SYS_CANCEL));
}

AbstractItemWindow::~AbstractItemWindow() {
    tween_.stop();
    loopTween_.stop();
    loopTween2_.stop();
}

void AbstractItemWindow::watchWholeStage() {
    // Being added to a stage again changes nothing: the first whole-stage input is kept, and the
    // listener is removed once it has served.
    if (wholeInput || !stage()) return;
    if (stageListener_) removeEventListener(stageListener_);
    stageListener_ = 0;
    wholeInput = std::make_unique<TouchInput>(std::static_pointer_cast<platform::DisplayObject>(stage()->shared_from_this()));
}

void AbstractItemWindow::placeBadge(const std::string& id, int stock) {
    auto icon = infoDic_.getIcon(id);
    auto badge = std::make_shared<Badge>();
    // Icon coordinates are taken as its centre, as in itemAt: an icon 100 wide at x 300 puts the
    // badge at 300 + 50 - 20 = 330.
    badge->setPosition(icon->x() + icon->width() / 2 - BADGE_RIGHT, icon->y() + icon->height() / 2 - BADGE_DOWN);
    badge->setNum(stock);
    badge->setVisible(stock >= 2);
    layout->addChild(badge);
    infoDic_.setBadge(id, badge);
    infoDic_.setStockValue(id, stock);
    infoDic_.setPopupLocation(id, {FUKIDASHI_MARGIN_X, 180 - FUKIDASHI_MARGIN_Y});
    // The tail's x is relative to the popup. With the popup at its stored x of 80, an icon at 300
    // gives 220, and 80 + 220 meets the icon again.
    infoDic_.setFukidashiHigeX(id, icon->x() - FUKIDASHI_MARGIN_X);
}

void AbstractItemWindow::buildPopup(platform::DisplayObjectContainer& parent) {
    auto& system = *SystemAssets::assets;
    popup_ = UIDesigner::getComponent(ComponentID::USE_ITEM_EXPLAIN_POPUP, *design(SystemAssets::DESIGN_UI), system, DEFAULT_FONT);
    popupHige_ = popup_->part("arrow");
    popupExplain_ = UIDesigner::getComponent(ComponentID::ITEM_EXPLAIN, *design(SystemAssets::DESIGN_GAME_UI), system, DEFAULT_FONT);
    popup_->addChild(popupExplain_);
    popupNameText_ = popupExplain_->textField("textItemName");
    popupDetailText_ = popupExplain_->textField("textItemDetail");
    for (auto* field : {popupNameText_.get(), popupDetailText_.get()}) {
        field->setFont(DEFAULT_FONT);
        field->setAlign("left", "top");
    }
    popupImage_ = system.getClip(ITEM_EXPLAIN_MC);
    // The clip serves as a set of still pictures: it is stopped here and showPopup chooses the
    // frame. Without the guide point it keeps its own position.
    popupImage_->stop();
    if (const platform::Point* guide = popupExplain_->getGuidePointByName(GUIDE_EXPLAIN)) popupImage_->setPosition(guide->x, guide->y);
    popupExplain_->addChild(popupImage_);
    popup_->setVisible(false);
    popup_->setTouchable(false);
    parent.addChild(popup_);
}

void AbstractItemWindow::showPopup(const std::string& id, platform::Point position) {
    // Before buildPopup has run there is nothing to show, and the call does nothing.
    if (!popup_) return;
    popup_->setVisible(true);
    popup_->setPosition(position.x, position.y);
    popupHige_->setX(infoDic_.getFukidashiHigeX(id));
    popupNameText_->setText(infoDic_.getItemName(id));
    popupDetailText_->setText(infoDic_.getPopupMessage(id));
    const int frame = infoDic_.getExplainFrame(id);
    // A clip of 5 frames accepts 0 to 4; for another number the previous picture stays.
    if (frame >= 0 && frame < popupImage_->numFrames()) popupImage_->setCurrentFrame(frame);
}

std::optional<std::string> AbstractItemWindow::itemAt(const TouchInput::Point& p, bool (*eligible)(AbstractItemWindow&, const std::string&)) {
    // Icons are placed inside the layout, so the window point is shifted into layout coordinates
    // first.
    const double lx = p.x - layout->x(), ly = p.y - layout->y();
    for (const auto& id : itemIdList_) {
        if (eligible && !eligible(*this, id)) continue;
        auto icon = infoDic_.getIcon(id);
        // The comparison is strict: a point 60 across and 80 down from the centre is exactly 100
        // away and misses. Where circles overlap, the earlier item wins, even if a later one is
        // nearer.
        if (std::hypot(icon->x() - lx, icon->y() - ly) < TOUCH_RADIUS) return id;
    }
    return std::nullopt;
}

void AbstractItemWindow::updateInputs() {
    if (input) input->update();
    if (wholeInput) wholeInput->update();
}

void AbstractItemWindow::stepTweens() {
    if (tween_.isPlaying()) tween_.step();
    for (platform::Tween* loop : {&loopTween_, &loopTween2_}) {
        if (loop->isPlaying()) loop->step();
        // A finished loop restarts in the same call, so the next frame already steps its new
        // round. The one-shot tween is left finished.
        if (loop->isComplete()) loop->restart();
    }
}

void AbstractItemWindow::playOneShot(platform::Tween t) {
    tween_ = std::move(t);
    tween_.playManual();
}

void AbstractItemWindow::playLoop(platform::Tween t) {
    loopTween_ = std::move(t);
    loopTween_.playManual();
}

void AbstractItemWindow::playLoop2(platform::Tween t) {
    loopTween2_ = std::move(t);
    loopTween2_.playManual();
}

void AbstractItemWindow::stopTweens() {
    // The one-shot is finished rather than stopped, so a popped object reaches scale 1 instead of
    // staying enlarged. The loops have no such end state to reach and halt where they are.
    if (tween_.isActive()) tween_.finish();
    tween_ = {};
    loopTween_.stop();
    loopTween_ = {};
    loopTween2_.stop();
    loopTween2_ = {};
}

platform::Tween AbstractItemWindow::popTween(const std::vector<platform::DisplayObject*>& objects) {
    std::vector<platform::Tween> parts;
    for (auto* o : objects) {
        // The enlargement happens while the tween is being built, before it is played, so build it
        // only when the pop is about to start.
        o->setScale(POP_SCALE);
        parts.push_back(platform::Tween::frames(POP_FRAMES, platform::Easing::cubicOut).to(DisplayProperty::scale(o), 1));
    }
    return platform::Tween::parallel(std::move(parts));
}

platform::Tween AbstractItemWindow::shopBounceTween() {
    auto& b = *buttonItemShop;
    // Heights are taken from the stored base, not the current y, so a bounce cut short can't shift
    // the button for the next one. From base 800 it goes to 750, 800, 780, 800, 790, 800; with the
    // rest, a round lasts 108 frames.
    const double base = shopButtonBasePoint_.y;
    using E = platform::Easing;
    auto hop = [&](double frames, double height, platform::Ease ease) { return platform::Tween::frames(frames, ease).to(DisplayProperty::y(&b), base - height); };
    return platform::Tween::series({platform::Tween::set(DisplayProperty::y(&b), base), hop(12, 50, E::quadOut), hop(12, 0, E::quadIn), hop(6, 20, E::quadOut),
                                    hop(6, 0, E::quadIn), hop(6, 10, E::quadOut), hop(6, 0, E::quadIn), platform::Tween::waitFrames(60)});
}

platform::Tween AbstractItemWindow::blinkTween(platform::DisplayObject& o) {
    // It starts and ends at opacity 0, so repeating it as a loop shows no jump; one round takes 96
    // frames.
    return platform::Tween::series({platform::Tween::set(DisplayProperty::alpha(&o), 0), platform::Tween::frames(48).to(DisplayProperty::alpha(&o), 1),
                                    platform::Tween::frames(48).to(DisplayProperty::alpha(&o), 0)});
}

void AbstractItemWindow::close() {
    buttonItemShop->setVisible(false);
    UIWindow::close();
}

void AbstractItemWindow::dispose() {
    if (input) input->dispose();
    if (wholeInput) wholeInput->dispose();
    // Unlike stopTweens, the one-shot is stopped without being finished, as the window is going
    // away and needs no final state.
    tween_.stop();
    tween_ = {};
    loopTween_.stop();
    loopTween_ = {};
    loopTween2_.stop();
    loopTween2_ = {};
    // Its own listeners (the stage watch among them) go with the window's dispose.
    stageListener_ = 0;
    UIWindow::dispose();
}

}  // namespace rabbit
