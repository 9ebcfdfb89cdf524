/*
 * Assembles one board from a designed component and turns touches on it into a choice. The
 * constructor puts the icon, label and percent figure on spriteBoard_, the part that also receives
 * the touches and grows while pressed. A press that ends without having been cancelled raises
 * SELECT_WORLD. The nod is separate: setZSwing gives it a push, and it moves on only with calls of
 * update.
 */
#include "scene/title/AreaMenuBoard.h"

#include <cmath>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/runtime/Error.h"
#include "scene/title/titleDesign.h"
#include "ui/design/UIDesigner.h"

namespace rabbit {

namespace {

constexpr const char* BOARD_COMPONENT = "COMPONENTS/AreaSelectBoard";
constexpr double ICON_X = -5, ICON_Y = -15;
constexpr double LABEL_X = -77, LABEL_Y = -29;
constexpr double FIGURE_X = -82, FIGURE_Y = 12;

const AssetProvider& group(const AssetGroupSlot& slot, const char* name) {
    if (!slot) throw platform::Error(std::string("[AreaMenuBoard] the ") + name + " group is not loaded");
    return *slot;
}

}  // namespace

// NaN, infinity and values at or below 0 show 0. There is no upper cap, so 1.5 gives 150, while
// 0.999 still shows 99.
int AreaMenuBoard::percentOf(double progress) {
    if (!std::isfinite(progress) || progress <= 0) return 0;
    // A hair over the product, so that a progress of 0.29 (28.999... in doubles) shows 29.
    return static_cast<int>(std::floor(progress * 100 + 1e-9));
}

AreaMenuBoard::AreaMenuBoard(std::string areaId, double progress) : areaId_(std::move(areaId)) {
    const AssetProvider& title = group(TitleAssets::assets, "title");
    const AssetProvider& system = group(SystemAssets::assets, "system");
    board_ = UIDesigner::getComponent(BOARD_COMPONENT, titleDesign("AreaMenuBoard"), title);
    spriteBoard_ = std::dynamic_pointer_cast<platform::Sprite>(board_->part("spriteBoard"));
    if (!spriteBoard_) throw platform::Error(std::string("[AreaMenuBoard] ") + BOARD_COMPONENT + "'s spriteBoard is no sprite");
    auto* face = dynamic_cast<DesignedSprite*>(spriteBoard_.get());
    auto base = face ? face->part("board") : spriteBoard_->getChildByName("board");
    if (!base) throw platform::Error(std::string("[AreaMenuBoard] ") + BOARD_COMPONENT + " has no board picture");

    auto icon = system.getImage("ICON_" + areaId_);
    icon->setPosition(ICON_X, ICON_Y);
    // Directly above the board picture, and so below whatever the design draws over it.
    spriteBoard_->addChildAt(icon, spriteBoard_->getChildIndex(base.get()) + 1);

    auto label = system.getImage("LABEL_" + areaId_);
    label->setPosition(LABEL_X, LABEL_Y);
    spriteBoard_->addChild(label);

    figure_ = std::make_shared<platform::Sprite>();
    double x = 0;
    auto place = [&](const std::string& name) {
        auto part = system.getImage(name);
        part->setPivot(0, 0);
        part->setPosition(x, 0);
        x += part->width();
        figure_->addChild(part);
    };
    for (char digit : std::to_string(percentOf(progress))) place(std::string("TITLE_NUM_") + digit);
    place("TITLE_NUM_PERCENT");
    // The pivot depends on the finished row, so it is set after the percent sign is in.
    figure_->alignPivot();
    figure_->setPosition(FIGURE_X, FIGURE_Y);
    spriteBoard_->addChild(figure_);

    addChild(board_);
    spriteBoard_->addEventListener(platform::DisplayEvents::TOUCH, lifetime(),
                                   [this](platform::Event& event) { onBoardTouch(event); });
}

void AreaMenuBoard::onBoardTouch(platform::Event& event) {
    auto* touchEvent = dynamic_cast<platform::TouchEvent*>(&event);
    if (!touchEvent) return;
    // A second finger makes it a pinch or a slip, never a choice: it also drops a press.
    if (touchEvent->touches().size() != 1) {
        if (touchEvent->interactsWith(spriteBoard_.get())) cancel();
        return;
    }
    if (touchEvent->getTouch(spriteBoard_.get(), platform::TouchPhase::Began)) {
        spriteBoard_->setScale(PRESSED_SCALE);
        pressed_ = true;
    } else if (touchEvent->getTouch(spriteBoard_.get(), platform::TouchPhase::Ended)) {
        // The size goes back even when cancel has already dropped the press; only the event
        // depends on pressed_.
        spriteBoard_->setScale(1);
        if (pressed_) {
            // Cleared before the event goes out, so listeners find the board no longer pressed.
            pressed_ = false;
            dispatchEventWith(SELECT_WORLD, nlohmann::json{{PARAM_AREA_ID, areaId_}}, true);
        }
    }
}

void AreaMenuBoard::cancel() {
    spriteBoard_->setScale(1);
    pressed_ = false;
}

void AreaMenuBoard::update() {
    // The pull grows with the tilt and is applied before the damping. From upright with a push of
    // 0.1, the first step turns by 0.098 and the second by (0.098 - 0.00392) * 0.98 = 0.0922.
    zSwing_ -= Z_SWING_BACK_K * rotationX();
    zSwing_ *= Z_SWING_SLOWDOWN;
    setRotationX(rotationX() + zSwing_);
}

}  // namespace rabbit
