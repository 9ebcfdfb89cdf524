/*
 * Wraps a sign's content in an inner sprite at registration, so a press can scale the content
 * while the sign's own transform stays free for the chain's swing. Tap and cancel both end in
 * release(), which undoes the press.
 */
#include "scene/title/SettingMenuButtonController.h"

#include "platform/display/DisplayObjectContainer.h"

namespace rabbit {

void SettingMenuButtonController::onRegistered(platform::DisplayObject& view) {
    inner_ = std::make_shared<platform::Sprite>();
    if (auto* sign = dynamic_cast<platform::DisplayObjectContainer*>(&view)) {
        while (sign->numChildren() > 0) inner_->addChild(sign->getChildAt(0));
        sign->addChild(inner_);
    }
    index_ = view.parent() ? view.parent()->getChildIndex(&view) : -1;
}

void SettingMenuButtonController::onPressed(platform::DisplayObject& view) {
    inner_->setScale(PRESSED_SCALE);
    if (auto* parent = view.parent()) parent->setChildIndex(&view, parent->numChildren() - 1);
}

void SettingMenuButtonController::onTapped(platform::DisplayObject& view) {
    // The event is raised on the controller (its listeners are the menu's), one object for
    // every tap.
    dispatchEvent(event_);
    release(view);
}

void SettingMenuButtonController::onCanceled(platform::DisplayObject& view) { release(view); }

void SettingMenuButtonController::release(platform::DisplayObject& view) {
    inner_->setScale(1);
    if (auto* parent = view.parent(); parent && index_ >= 0) parent->setChildIndex(&view, index_);
}

}  // namespace rabbit
