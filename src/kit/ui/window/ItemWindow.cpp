/*
 * Runs the item window as a state machine stepped once per frame. update() reads input, advances
 * the rabbit and the tweens, then lets runState() choose the next state; changeState() stops the
 * old animations and calls the enter method that sets up icons, popup, arrow and rabbit. A pick
 * runs NEUTRAL, DRAGGING, CATCHING, EATING, EAT_END, and the last of these sends the item id out
 * as an event. The popup and the dragged icon live in two layers inside the float layer, so
 * positions are converted into those layers and close() and dispose() must remove them separately.
 */
#include "ui/window/ItemWindow.h"

#include <algorithm>
#include <cmath>

#include "animation/EatingRabbitAnimation.h"
#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "data/UserData.h"
#include "utils/ValueConversion.h"
#include "media/SoundPlayer.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/window/Badge.h"
#include "ui/window/ItemTable.h"
#include "ui/window/WindowEvent.h"
#include "utils/MathEx.h"

namespace rabbit {

using State = ItemWindow::ItemWindowState;

// States are equal by address, not by name, and changeState() stores a pointer to the one it is
// given. Pass these constants themselves: a copy would match no branch and could leave a dangling
// pointer.
const State State::NEUTRAL{"NEUTRAL"};
const State State::NOT_HAVE{"NOT_HAVE"};
const State State::DRAGGING{"DRAGGING"};
const State State::CATCHING{"CATCHING"};
const State State::EATING{"EATING"};
const State State::EAT_END{"EAT_END"};
const State State::FORBIDDEN{"FORBIDDEN"};

const State& State::fromString(std::string_view value) {
    return ValueConversion::byName<State>({&NEUTRAL, &NOT_HAVE, &DRAGGING, &CATCHING, &EATING, &EAT_END, &FORBIDDEN}, value);
}

namespace {

// Anything but an object, a missing id or a value that is no number counts as 0, so a null
// `spentItems` means nothing was spent.
int countOf(const nlohmann::json& counts, const std::string& id) {
    if (!counts.is_object()) return 0;
    auto it = counts.find(id);
    return it != counts.end() && it->is_number() ? it->get<int>() : 0;
}

int stockOf(const UserData& userdata, const std::string& id) {
    auto it = userdata.items().find(id);
    return it == userdata.items().end() ? 0 : it->second;
}

// A missing game group and a group without the animation end in the same error, so the constructor
// cannot finish without a timeline for the rabbit.
std::shared_ptr<const platform::Timeline> rabbitTimeline() {
    std::shared_ptr<AssetProvider> game = GameAssets::assets;
    auto timeline = game ? game->getReelTimeline(GameAssets::ITEM_ANIMATION) : nullptr;
    if (!timeline)
        throw platform::Error::named("IllegalOperationError",
                                     std::string("[ItemWindow] the game group lacks the rabbit's animation ") + GameAssets::ITEM_ANIMATION);
    return timeline;
}

}  // namespace

ItemWindow::ItemWindow(UserData& userdata, std::function<bool()> itemInUse, nlohmann::json spentItems,
                       std::shared_ptr<platform::Sprite> floatLayer, std::vector<std::string> forbiddenItems)
    : AbstractItemWindow(userdata),
      itemInUse_(std::move(itemInUse)),
      spentItems_(std::move(spentItems)),
      forbiddenItems_(std::move(forbiddenItems)),
      floatLayer_(std::move(floatLayer)) {
    arrow_ = layout->part("downArrow");
    // Pointing from its lower edge: the tip leads.
    arrow_->setPivotY(arrow_->getBounds(arrow_.get()).height);
    arrow_->setVisible(false);
    arrow_->setTouchable(false);
    titleText_->setText(TITLE);

    for (const auto& id : forbiddenItems_) {
        // Skips ids outside the item table, which have no icon to mark, and an id listed twice,
        // which would otherwise get a second mark on top of the first.
        if (!ItemTable::find(id) || infoDic_.getForbidden(id)) continue;
        infoDic_.setForbidden(id, true);
        auto icon = infoDic_.getIcon(id);
        auto mark = SystemAssets::assets->getImage(FORBIDDEN_IMAGE);
        mark->setPosition(icon->x(), icon->y());
        mark->setScale(FORBIDDEN_SCALE);
        mark->setTouchable(false);
        layout->addChild(mark);
        infoDic_.setForbiddenImage(id, mark);
    }

    rabbit_ = std::make_shared<EatingRabbitAnimation>(rabbitTimeline(), *input);
    rabbit_->setPosition(RABBIT_X, RABBIT_Y);
    // Index 0 puts the rabbit behind the window's other children, the layout with the icons among
    // them.
    addChildAt(rabbit_, 0);

    popupLayer_ = std::make_shared<platform::Sprite>();
    draggingLayer_ = std::make_shared<platform::Sprite>();
    popupLayer_->setTouchable(false);
    draggingLayer_->setTouchable(false);
    // Without a float layer the two layers exist but have no parent; the coordinate conversions
    // below then fall back to plain window or layout coordinates.
    if (floatLayer_) {
        floatLayer_->addChild(popupLayer_);
        floatLayer_->addChild(draggingLayer_);
    }
}

ItemWindow::~ItemWindow() = default;

void ItemWindow::show() {
    for (const auto& id : itemIdList_) {
        // Items spent in this play but not yet reported are still among the holdings, so they are
        // taken off here: 3 held and 1 spent gives 2.
        const int stock = stockOf(userdata, id) - countOf(spentItems_, id);
        infoDic_.getIcon(id)->setVisible(stock > 0 && !infoDic_.getForbidden(id));
        placeBadge(id, stock);
    }
    // Moves the arrow to the top of the layout. The forbidden marks were added after it and would
    // otherwise cover it.
    layout->setChildIndex(arrow_.get(), layout->numChildren() - 1);
    UIWindow::show();
    buildPopup(*popupLayer_);
    // The first state is chosen only once; showing the window again keeps the state it is in.
    if (!uiState_) {
        if (itemInUse_ && itemInUse_())
            changeState(State::FORBIDDEN);
        else
            changeState(State::NEUTRAL);
    }
}

// The order matters: input is refreshed before runState() reads it, and the counter goes up last.
// A state entered during runState() therefore ends that same frame with a count of 1 and sees 1 on
// its first own step.
void ItemWindow::update() {
    input->update();
    rabbit_->advanceFrame();
    if (wholeInput) wholeInput->update();
    stepTweens();
    runState();
    ++frameCount_;
}

// Handles a finger lifted anywhere on the screen. If the touch began on an item, only the flag is
// cleared, so the explanation stays open after the tap; otherwise NEUTRAL is entered without an
// item, which hides the popup.
void ItemWindow::releaseAnywhere() {
    if (!wholeInput || !wholeInput->release()) return;
    if (!hasItemTouch_) changeState(State::NEUTRAL);
    hasItemTouch_ = false;
}

// Moves between states according to this frame's touch. EAT_END and FORBIDDEN have no branch, so
// input does nothing in them and the window stays there until changeState() is called from
// elsewhere.
void ItemWindow::runState() {
    if (!uiState_) return;
    const State& s = *uiState_;
    const TouchInput::Point touch = input->touch();
    if (s == State::NEUTRAL || s == State::NOT_HAVE) {
        if (input->press()) {
            // Forbidden items are left out of the hit test, so a press on one counts as a press
            // beside the icons.
            auto hit = itemAt(touch, [](AbstractItemWindow& w, const std::string& id) { return !w.infoDic().getForbidden(id); });
            if (hit) {
                hasItemTouch_ = true;
                if (infoDic_.getStockValue(*hit) <= 0)
                    changeState(State::NOT_HAVE, hit);
                else
                    changeState(State::DRAGGING, hit);
            }
        }
        releaseAnywhere();
    } else if (s == State::DRAGGING) {
        if (input->down()) {
            // Dragging turns into catching only below the border and back only above it. At
            // exactly 1050 neither comparison holds, so a finger resting there does not flip the
            // state every frame.
            if (touch.y > CATCH_BORDER_Y) {
                changeState(State::CATCHING, selectedItem_);
            } else if (draggingIcon_) {
                const platform::Point p = toDraggingLayer(touch.x, touch.y);
                draggingIcon_->setPosition(p.x, p.y);
            }
            // The idle sequence NEUTRAL_1 gives way to DETECT for as long as the item is still
            // held; other sequences are left to play on.
            if (rabbit_->currentSequence() == EatingRabbitAnimation::NEUTRAL_1) rabbit_->changeSequence(EatingRabbitAnimation::DETECT);
        } else {
            // Letting go above the border keeps the item selected, so NEUTRAL goes on showing its
            // explanation. This is also how a plain tap on an icon ends.
            changeState(State::NEUTRAL, selectedItem_);
        }
        releaseAnywhere();
    } else if (s == State::CATCHING) {
        // The release over the rabbit must be tested before the plain "not down" case, which is
        // also true in that frame and would drop the item instead of feeding it. A release at
        // exactly 1050 falls through to NEUTRAL.
        if (input->down() && touch.y < CATCH_BORDER_Y)
            changeState(State::DRAGGING, selectedItem_);
        else if (input->release() && touch.y > CATCH_BORDER_Y)
            changeState(State::EATING, selectedItem_);
        else if (!input->down())
            changeState(State::NEUTRAL, selectedItem_);
        // The release that ends the catch is the picking finger's own: it must not leave the
        // item touch standing, or the next tap elsewhere would not close the explanation.
        if (wholeInput && wholeInput->release()) hasItemTouch_ = false;
    } else if (s == State::EATING) {
        setTouchable(false);
        // The count must exceed 72, so EAT_END comes on the 73rd update after the one that entered
        // EATING, when the 72 frames of the eating animation have been stepped.
        if (frameCount_ > EATING_FRAMES) changeState(State::EAT_END, selectedItem_);
    }
}

// Entering a state always restarts it, even the current one: tweens stop and the counter returns
// to 0. DRAGGING, EATING and EAT_END dereference the selected item and so must be given one. The
// item is taken by value, which lets callers pass selectedItem_ itself.
void ItemWindow::changeState(const State& state, std::optional<std::string> item) {
    // Comes first because tweens hold raw pointers to objects such as the dragged icon, which the
    // enter methods below may remove.
    stopTweens();
    const State* left = uiState_;
    uiState_ = &state;
    // The bounce of NOT_HAVE can be cut off halfway, so the shop button is put back to its base
    // point.
    if (left == &State::NOT_HAVE) buttonItemShop->setPosition(shopButtonBasePoint_.x, shopButtonBasePoint_.y);
    selectedItem_ = std::move(item);
    frameCount_ = 0;
    if (state == State::NEUTRAL)
        enterNeutral(left);
    else if (state == State::NOT_HAVE)
        enterNotHave();
    else if (state == State::DRAGGING)
        enterDragging(left);
    else if (state == State::CATCHING)
        enterCatching();
    else if (state == State::EATING)
        enterEating();
    else if (state == State::EAT_END)
        dispatchEventWith(WindowEvent::TOUCH, *selectedItem_);
    else if (state == State::FORBIDDEN)
        enterForbidden();
}

// With an item, NEUTRAL explains it and points the arrow from it towards the rabbit; without one
// it hides the popup and the arrow.
void ItemWindow::enterNeutral(const State* left) {
    setVisiblityOfAllIcons(std::nullopt);
    removeDraggingIcon();
    arrow_->setVisible(false);
    if (selectedItem_) {
        playOneShot(popTween({infoDic_.getIcon(*selectedItem_).get(), infoDic_.getBadge(*selectedItem_).get()}));
        showPopupFor(*selectedItem_);
        arrow_->setVisible(true);
        playArrowAnimation();
    } else if (popup_) {
        popup_->setVisible(false);
    }
    using R = EatingRabbitAnimation;
    // The rabbit's sequence depends on the state left: it finishes looking at the shop, reacts to
    // an item taken away if its hands were up, or picks one of two idle sequences at random. Going
    // from NEUTRAL to NEUTRAL leaves the running sequence alone. On the first entry `left` is
    // null, which leads to an idle sequence.
    if (left == &State::NOT_HAVE)
        rabbit_->changeSequence(R::LOOK_SHOP_END);
    else if (left == &State::DRAGGING && rabbit_->isHandsUpInObservation())
        rabbit_->changeSequence(R::DEPRIVE);
    else if (left != &State::NEUTRAL)
        rabbit_->changeSequence(MathEx::rand_int(0, 1) == 0 ? R::NEUTRAL_1 : R::NEUTRAL_3);
}

void ItemWindow::enterNotHave() {
    setVisiblityOfAllIcons(std::nullopt);
    if (selectedItem_) {
        const std::string& id = *selectedItem_;
        playOneShot(popTween({infoDic_.getDarkIcon(id).get()}));
        showPopupFor(id);
        arrow_->setVisible(false);
        auto icon = infoDic_.getIcon(id);
        // The call above hid this icon because its stock is 0, so it has to be shown again for the
        // blinking to be seen.
        icon->setVisible(true);
        playLoop2(blinkTween(*icon));
        playLoop(shopBounceTween());
    }
    rabbit_->changeSequence(EatingRabbitAnimation::LOOK_SHOP_START);
}

void ItemWindow::enterDragging(const State* left) {
    const std::string& id = *selectedItem_;
    setVisiblityOfAllIcons(id);
    removeDraggingIcon();
    // The dragged icon is a new image sharing the original's texture, while the original stays
    // hidden in its slot. An icon that is not an Image gets the placeholder texture.
    auto icon = std::dynamic_pointer_cast<platform::Image>(infoDic_.getIcon(id));
    draggingIcon_ = std::make_shared<platform::Image>(icon ? icon->texture() : AssetProvider::placeholder());
    draggingIcon_->setScale(DRAGGING_ICON_SCALE);
    draggingIcon_->alignPivot();
    draggingIcon_->setTouchable(false);
    const platform::Point p = toDraggingLayer(input->touch().x, input->touch().y);
    draggingIcon_->setPosition(p.x, p.y);
    draggingLayer_->addChild(draggingIcon_);
    showPopupFor(id);
    arrow_->setVisible(true);
    playOneShot(popTween({infoDic_.getBadge(id).get()}));
    playArrowAnimation();
    // Coming back from CATCHING means the item was pulled away from the rabbit, so it plays
    // DEPRIVE; a fresh pick plays DETECT.
    rabbit_->changeSequence(left == &State::CATCHING ? EatingRabbitAnimation::DEPRIVE : EatingRabbitAnimation::DETECT);
}

void ItemWindow::enterCatching() {
    setVisiblityOfAllIcons(selectedItem_);
    if (draggingIcon_) {
        // The icon first glides to a point 100 above the resting place in 12 frames, then sinks
        // into it in 30. Both points are window coordinates and are converted before the tween is
        // built.
        const platform::Point above = toDraggingLayer(ITEM_CATCH_X, 1100);
        const platform::Point rest = toDraggingLayer(ITEM_CATCH_X, ITEM_CATCH_Y);
        auto& icon = *draggingIcon_;
        playOneShot(platform::Tween::series(
            {platform::Tween::frames(12, platform::Easing::cubicOut).to(DisplayProperty::x(&icon), above.x).to(DisplayProperty::y(&icon), above.y),
             platform::Tween::frames(30, platform::Easing::cubicOut).to(DisplayProperty::y(&icon), rest.y)}));
    }
    rabbit_->changeSequence(EatingRabbitAnimation::CATCH);
}

void ItemWindow::enterEating() {
    const platform::Point rest = toDraggingLayer(ITEM_CATCH_X, ITEM_CATCH_Y);
    // The finger may lift before the glide of CATCHING is over, and changeState() has stopped that
    // glide, so the icon is set straight to its resting place.
    if (draggingIcon_) draggingIcon_->setPosition(rest.x, rest.y);
    rabbit_->changeSequence(EatingRabbitAnimation::CHEW);
    auto& r = *rabbit_;
    // Rabbit and icon drop by the same 800 in the same 12 frames, so they leave together.
    std::vector<platform::Tween> fall{platform::Tween::frames(12, platform::Easing::cubicIn)
                                          .by(DisplayProperty::y(&r), 800)
                                          .to(DisplayProperty::scaleX(&r), 1.2)
                                          .to(DisplayProperty::scaleY(&r), 1.2)};
    if (draggingIcon_)
        fall.push_back(platform::Tween::frames(12, platform::Easing::cubicIn).by(DisplayProperty::y(draggingIcon_.get()), 800).to(DisplayProperty::scale(draggingIcon_.get()), 1.2));
    // The steps take 18 + 42 + 12 = 72 frames, equal to EATING_FRAMES; change one and the other
    // must follow, or the item is reported before or after the rabbit has dropped. The game group
    // is looked up when the sound is due, not when the tween is built.
    playOneShot(platform::Tween::series({platform::Tween::waitFrames(18), platform::Tween::call([] {
                                             if (std::shared_ptr<AssetProvider> game = GameAssets::assets) SoundPlayer::play(*game, SE_ACTION_EAT);
                                         }),
                                         platform::Tween::frames(42, platform::Easing::cubicOut).to(DisplayProperty::scaleX(&r), 0.95).to(DisplayProperty::scaleY(&r), 1.05),
                                         platform::Tween::parallel(std::move(fall))}));
}

// Shows the stock faded while an item is in use: an icon from 1 item up, its badge from 2.
void ItemWindow::enterForbidden() {
    for (const auto& id : itemIdList_) {
        const int stock = infoDic_.getStockValue(id);
        infoDic_.getBadge(id)->setNum(stock);
        auto icon = infoDic_.getIcon(id);
        icon->setVisible(stock >= 1);
        icon->setAlpha(IN_USE_ALPHA);
        infoDic_.getBadge(id)->setVisible(stock >= 2);
    }
    removeDraggingIcon();
    arrow_->setVisible(false);
}

// Brings icons and badges in line with the stock, counting a dragged item as already taken out. A
// stock of 1 shows the icon without a badge; a stock of 2 with one being dragged leaves 1, so both
// are hidden. Opacity is set again because blinking or the in-use look may have changed it.
void ItemWindow::setVisiblityOfAllIcons(const std::optional<std::string>& dragged) {
    for (const auto& id : itemIdList_) {
        const int stock = infoDic_.getStockValue(id);
        auto badge = infoDic_.getBadge(id);
        if (badge) badge->setNum(stock);
        const bool isDragged = dragged && *dragged == id;
        const int remaining = stock - (isDragged ? 1 : 0);
        const bool forbidden = infoDic_.getForbidden(id);
        auto icon = infoDic_.getIcon(id);
        const bool shown = remaining >= 1 && !isDragged && !forbidden;
        icon->setVisible(shown);
        if (shown) icon->setAlpha(1);
        if (badge) {
            badge->setVisible(remaining >= 2);
            badge->setAlpha(forbidden ? 0.5 : 1);
        }
    }
}

// Stored popup places are relative to the layout, but the popup lies in its own layer. The route
// goes through global coordinates when both are on the stage; otherwise the layout's own position
// serves as the offset.
void ItemWindow::showPopupFor(const std::string& id) {
    // The layout's place carried into the popup layer's coordinates.
    platform::Point offset{layout->x(), layout->y()};
    if (layout->stage() && popupLayer_->stage()) {
        const platform::Point global = layout->localToGlobal({0, 0});
        offset = popupLayer_->globalToLocal(global);
    }
    const platform::Point at = infoDic_.getPopupLocation(id);
    showPopup(id, {at.x + offset.x, at.y + offset.y});
}

void ItemWindow::playArrowAnimation() {
    if (!selectedItem_) return;
    auto icon = infoDic_.getIcon(*selectedItem_);
    const double ix = icon->x(), iy = icon->y();
    // The arrow travels from 20% to 80% of the way between the icon and its end point. For an icon
    // at (100, 400) that is from (150, 490) to (300, 760).
    const double sx = 0.8 * ix + 0.2 * ARROW_END_X, sy = 0.8 * iy + 0.2 * ARROW_END_Y;
    const double fx = 0.2 * ix + 0.8 * ARROW_END_X, fy = 0.2 * iy + 0.8 * ARROW_END_Y;
    auto& a = *arrow_;
    // The arrow image points down when unrotated, and down is an angle of PI / 2 with y growing
    // downwards, hence the subtraction: a straight downward path gives 0.
    a.setRotation(std::atan2(fy - sy, fx - sx) - MathEx::PI / 2);
    playLoop(platform::Tween::series({platform::Tween::set(DisplayProperty::x(&a), sx), platform::Tween::set(DisplayProperty::y(&a), sy), platform::Tween::set(DisplayProperty::alpha(&a), 0),
                                      platform::Tween::frames(60, platform::Easing::quadOut).to(DisplayProperty::x(&a), fx).to(DisplayProperty::y(&a), fy).to(DisplayProperty::alpha(&a), 1),
                                      platform::Tween::frames(36, platform::Easing::quadIn).to(DisplayProperty::alpha(&a), 0)}));
}

void ItemWindow::removeDraggingIcon() {
    if (draggingIcon_) draggingIcon_->removeFromParent(true);
    draggingIcon_.reset();
}

// Off the stage there is no common global space to go through, so the point is returned unchanged.
platform::Point ItemWindow::toDraggingLayer(double x, double y) const {
    if (stage() && draggingLayer_->stage()) return draggingLayer_->globalToLocal(localToGlobal({x, y}));
    return {x, y};
}

void ItemWindow::updateUserData() {
    for (const auto& id : itemIdList_) infoDic_.setStockValue(id, stockOf(userdata, id));
    changeState(State::NEUTRAL);
}

// The two layers hang in the float layer, not in this window, so closing the window would leave
// popup and dragged icon on the screen if they were not removed here.
void ItemWindow::close() {
    rabbit_->setVisible(false);
    buttonItemShop->setVisible(false);
    for (auto* layer : {&popupLayer_, &draggingLayer_})
        if (*layer) (*layer)->removeFromParent(true);
    popup_.reset();
    draggingIcon_.reset();
    AbstractItemWindow::close();
}

void ItemWindow::dispose() {
    // Cleared first, so that runState() returns at once should another update() come.
    uiState_ = nullptr;
    removeDraggingIcon();
    if (rabbit_) rabbit_->dispose();
    // The float layer's containers belong to the window, also when it goes without closing.
    for (auto* layer : {&popupLayer_, &draggingLayer_})
        if (*layer && !(*layer)->isDisposed()) (*layer)->removeFromParent(true);
    AbstractItemWindow::dispose();
}

}  // namespace rabbit
