#include "scene/ConfirmPopup.h"

#include <algorithm>

#include "core/AppInfo.h"
#include "core/Terminal.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/NativeDialog.h"

namespace rabbit {

ConfirmPopup::ConfirmPopup(const std::string& text, bool withButton, bool backable, std::optional<std::string> title)
    : text_(text), withButton_(withButton) {
    const AppInfo::View view = AppInfo::view();
    // The dimmer takes every touch that misses the panel, so nothing below reacts.
    auto dimmer = addChild(std::make_shared<platform::Quad>(view.width, view.height, 0x000000));
    dimmer->setAlpha(DIMMER_ALPHA);
    dimmer->setPosition(view.x, view.y);

    dialog_ = std::make_shared<platform::NativeDialog>(title ? *title + "\n\n" + text : text);
    dialog_->setTextFormat(platform::TextFormat(FONT, FONT_SIZE, 0xFFFFFF, "center", "center"));
    dialog_->setButtonVisible(withButton);
    dialog_->relayout();
    // A message too long for the view: the box is shrunk so that all of it, its button
    // included, stays on the screen.
    const double room = std::min(view.height - 2 * MARGIN, view.height);
    if (room > 0 && dialog_->panelHeight() > room) dialog_->setScale(room / dialog_->panelHeight());
    const double width = dialog_->panelWidth() * dialog_->scaleX(), height = dialog_->panelHeight() * dialog_->scaleY();
    dialog_->setPosition(view.x + (view.width - width) / 2, view.y + (view.height - height) / 2);
    addChild(dialog_);
    if (!withButton) return;
    dialog_->buttonOK()->addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event&) { close(); });
    if (backable) {
        backKey_ = BackKeyListener::make([this] { close(); });
        Terminal::attachBackKeyListener(backKey_);
    }
}

std::shared_ptr<platform::Sprite> ConfirmPopup::okButton() const { return withButton_ ? dialog_->buttonOK() : nullptr; }

ConfirmPopup::~ConfirmPopup() {
    if (backKey_) Terminal::detachBackKeyListener(backKey_);
}

void ConfirmPopup::close() {
    if (!open_ || !withButton_) return;
    open_ = false;
    if (backKey_) Terminal::detachBackKeyListener(backKey_);
    backKey_.reset();
    closed_.resolve();
    // Taken away on a later turn: the tap that closes it is still being dispatched through it.
    auto self = std::static_pointer_cast<ConfirmPopup>(shared_from_this());
    platform::EventLoop::current().post([self] { self->removeFromParent(true); });
}

std::vector<std::shared_ptr<ConfirmPopup>> ConfirmPopup::showingIn(const platform::Sprite& layer) {
    std::vector<std::shared_ptr<ConfirmPopup>> found;
    for (const auto& child : layer.children())
        if (auto popup = std::dynamic_pointer_cast<ConfirmPopup>(child)) found.push_back(popup);
    return found;
}

}  // namespace rabbit
