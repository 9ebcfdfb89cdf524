/*
 * Builds a dialog from its kind: the kind names both the design component and, through
 * buttonsOf(), the buttons to register with their results and sounds. The constructor then works
 * out the box left free between title, frame and buttons, and setContents() fits the contents into
 * it. The box must be known before any contents are set, and later replacements are fitted into
 * the same box.
 */
#include "ui/window/PopupWindow.h"

#include <algorithm>

#include "assets/SystemAssets.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"
#include "utils/centering.h"

namespace rabbit {

namespace {

struct Registration {
    const char* name;
    const char* result;
    const char* sound;  // null: the default tap sound
};

// The single table of kinds. An empty list means the kind has no buttons to register here; an
// unknown kind throws.
std::vector<Registration> buttonsOf(const std::string& type) {
    auto is = [&](const char* a, const char* b) { return type == a || type == b; };
    if (is(PopupWindow::DECIDE_YES_LARGE, PopupWindow::DECIDE_YES_SMALL))
        return {{"buttonNO", ButtonType::NO, SystemAssets::SE_SYS_SELECT_NO}, {"buttonYES", ButtonType::YES, nullptr}};
    if (is(PopupWindow::BACK_OK_LARGE, PopupWindow::BACK_OK_SMALL))
        return {{"buttonMODORU", ButtonType::CLOSE, SystemAssets::SE_SYS_SELECT_NO}, {"buttonOK", ButtonType::OK, nullptr}};
    if (is(PopupWindow::DECIDE_OK_LARGE, PopupWindow::DECIDE_OK_SMALL))
        return {{"buttonYAMERU", ButtonType::CLOSE, SystemAssets::SE_SYS_SELECT_NO}, {"buttonOK", ButtonType::OK, nullptr}};
    if (is(PopupWindow::CONFIRM_LARGE, PopupWindow::CONFIRM_SMALL)) return {{"buttonOK", ButtonType::OK, nullptr}};
    if (is(PopupWindow::TERMINATE_LARGE, PopupWindow::TERMINATE_SMALL)) return {};
    // The birthday dialog registers its own OK button.
    if (type == PopupWindow::BIRTHDAY) return {};
    throw platform::Error::named("ArgumentError", "[PopupWindow] no dialog of the kind " + type);
}

bool isTerminate(const std::string& type) { return type == PopupWindow::TERMINATE_LARGE || type == PopupWindow::TERMINATE_SMALL; }

}  // namespace

PopupWindow::PopupWindow(const std::string& windowType, std::optional<std::string> title,
                         std::shared_ptr<platform::DisplayObject> contents, bool backable)
    : UIWindow((buttonsOf(windowType), windowType)) {
    for (const auto& b : buttonsOf(windowType)) {
        if (b.sound)
            registerButtonWithSound(b.name, std::string(b.result), std::string(b.sound));
        else
            registerButton(b.name, std::string(b.result));
    }
    // The contents start at 210 with a title and at 210 - 90 = 120 without one.
    const double top = title ? CONTENTS_Y : CONTENTS_Y - UNTITLED_RAISE;
    const auto frame = layout->getChildByName("background");
    const platform::Rectangle f = frame ? frame->bounds() : layout->bounds();
    // Starts half a side margin above the frame's foot, then moves up to the highest button found
    // in the layout.
    double bottom = f.bottom() - CONTENTS_X / 2;
    for (const auto& b : buttonsOf(windowType))
        if (auto button = layout->getChildByName(b.name)) bottom = std::min(bottom, button->y());
    // A frame whose right edge is at 640 leaves a width of 640 - 160 = 480. Sizes that would be
    // negative become 0.
    box_ = platform::Rectangle(CONTENTS_X, top, std::max(0.0, f.right() - 2 * CONTENTS_X),
                               std::max(0.0, bottom - CONTENTS_GAP - top));
    setContents(std::move(contents));
    if (!title) {
        layout->hide("textTitle");
        layout->hide("titleBackground");
    } else {
        auto field = getTextField("textTitle");
        field->setText(*title);
        centering(*field);
        // Centred over its title bar: the view's centre is the layout's only for a layout as
        // wide as the view.
        auto bar = layout->getChildByName("titleBackground");
        platform::Rectangle b = bar ? bar->bounds() : layout->bounds();
        field->setX(b.x + b.width / 2);
    }
    if (isTerminate(windowType)) {
        // A dialog of this kind cannot be closed by the player: the close button is hidden and
        // never registered, whatever `backable` says.
        layout->hide("buttonClose");
    } else {
        registerButtonWithSound("buttonClose", std::string(ButtonType::CLOSE), std::string(SystemAssets::SE_SYS_CANCEL))
            ->setVisible(backable);
    }
}

void PopupWindow::setContents(std::shared_ptr<platform::DisplayObject> contents) {
    if (contents_) contents_->removeFromParent();
    contents_ = std::move(contents);
    if (!contents_) return;
    contents_->setScale(1);
    const platform::Rectangle own = contents_->getBounds(contents_.get());
    double scale = 1;
    // The stricter side decides, and the same scale is used for both so the proportions stay.
    // Contents of 600 by 400 in a box of 480 by 300 give 0.8 and 0.75, so 0.75 is used and they
    // become 450 by 300.
    if (own.width > box_.width && own.width > 0) scale = std::min(scale, box_.width / own.width);
    if (own.height > box_.height && own.height > 0) scale = std::min(scale, box_.height / own.height);
    contents_->setScale(scale);
    contents_->setPosition(box_.x, box_.y);
    layout->addChild(contents_);
}

}  // namespace rabbit
