/*
 * Gives code access to a built layout by instance name. Child lookups all go through part(), which
 * throws when the name is missing; textField() and button() add a check of the kind, and the
 * setters build on these, so a wrong name or kind fails before anything is changed. Guide points
 * and areas are no display children: they sit in two lists of their own, and a lookup there
 * answers null instead of throwing.
 */
#include "ui/design/DesignedSprite.h"

#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "ui/controll/SpriteButton.h"
#include "utils/centering.h"
#include "utils/numberText.h"

namespace rabbit {

void DesignedSprite::addGuidePoint(const std::string& name, const platform::Point& point) {
    // Stores a copy, so later changes to the caller's point do not move the guide. Names are not
    // checked: a second guide of the same name is kept, but the lookup stops at the first.
    guides.emplace_back(name, std::make_shared<platform::Point>(point));
}

void DesignedSprite::addGuideArea(const std::string& name, const platform::Rectangle& rectangle) {
    areas.emplace_back(name, std::make_shared<platform::Rectangle>(rectangle));
}

// The pointer belongs to this sprite. It stays good when more guides are added, because the list
// moves only its shared pointers, not the points they hold.
platform::Point* DesignedSprite::getGuidePointByName(const std::string& name) {
    for (auto& [n, p] : guides)
        if (n == name) return p.get();
    return nullptr;
}

platform::Rectangle* DesignedSprite::getGuideAreaByName(const std::string& name) {
    for (auto& [n, r] : areas)
        if (n == name) return r.get();
    return nullptr;
}

std::shared_ptr<platform::DisplayObject> DesignedSprite::part(const std::string& name) const {
    auto child = getChildByName(name);
    if (!child)
        throw platform::Error::named("ReferenceError", "[DesignedSprite] the layout " + componentName_ + " has no part \"" + name + "\"");
    return child;
}

std::shared_ptr<platform::TextField> DesignedSprite::textField(const std::string& name) const {
    auto field = std::dynamic_pointer_cast<platform::TextField>(part(name));
    if (!field)
        throw platform::Error::named("TypeError", "[DesignedSprite] the part \"" + name + "\" of " + componentName_ + " is no text field");
    return field;
}

std::shared_ptr<SpriteButton> DesignedSprite::button(const std::string& name) const {
    auto b = std::dynamic_pointer_cast<SpriteButton>(part(name));
    if (!b) throw platform::Error::named("TypeError", "[DesignedSprite] the part \"" + name + "\" of " + componentName_ + " is no button");
    return b;
}

void DesignedSprite::addButtonEvent(const std::string& name, platform::EventDispatcher::Listener listener,
                                    const SoundIdOrSetting& soundIdOrSetting) {
    auto child = part(name);
    child->addEventListener(platform::DisplayEvents::TRIGGERED, std::move(listener));
    // For a child of another kind the listener is still added and the sound setting is dropped
    // without an error.
    if (auto b = std::dynamic_pointer_cast<SpriteButton>(child)) b->setSoundSetting(soundIdOrSetting);
}

void DesignedSprite::setText(const std::string& name, const std::string& text, bool centeringField) {
    auto field = textField(name);
    // Replaces the font the field was built with, including a default font given to
    // UIDesigner::getComponent.
    field->setFont(SystemAssets::FONT_ROCKNROLL);
    field->setText(text);
    field->setBatchable(true);
    if (centeringField) centering(*field);
}

void DesignedSprite::setTextAlign(const std::string& name, const std::string& hAlign, const std::string& vAlign) {
    textField(name)->setAlign(hAlign, vAlign);
}

void DesignedSprite::enableHTMLText(const std::string& name) { textField(name)->setIsHtmlText(true); }

// The part stays a child, so part() still finds it.
void DesignedSprite::hide(const std::string& name) { part(name)->setVisible(false); }

void DesignedSprite::setCenterPosition() {
    const AppInfo::View view = AppInfo::view();
    // The view's own origin counts: with x -40 and width 720 the sprite goes to x 320. The view is
    // read once, so a changed view needs another call.
    setPosition(view.x + view.width / 2, view.y + view.height / 2);
    platform::Log::debug("[DesignedSprite] setCenterPosition x " + numberText(x()) + " width " + numberText(width()));
}

}  // namespace rabbit
