/*
 * Makes a button of any display object by following its touches. A touch that begins on the button
 * arms it, leaving the face disarms it, and a release that finds it still armed dispatches
 * TRIGGERED. The button listens to that event itself, to play the sound or, after SCROLL, to hold
 * the event back from its parents. That cancel lasts until COMPLETE arrives, not until the touch
 * ends.
 */
#include "ui/controll/SpriteButton.h"

#include "platform/display/DisplayEvents.h"
#include "platform/runtime/Error.h"
#include "ui/utils/playSystemSound.h"
#include "utils/isTouchableInStage.h"

namespace rabbit {

using platform::DisplayEvents::TRIGGERED;

SpriteButton::SpriteButton(std::shared_ptr<platform::DisplayObject> contents) : _contents(std::move(contents)) {
    if (!_contents) throw platform::Error::named("ArgumentError", "[SpriteButton] a button needs a face");
    addChild(_contents);
    setTouchGroup(true);
    // The listeners die with the button, so they may hold it by its raw pointer.
    addEventListener(platform::DisplayEvents::TOUCH, [this](platform::Event& e) {
        if (auto* t = dynamic_cast<platform::TouchEvent*>(&e)) onTouch(*t);
    });
    addEventListener(SCROLL, [this](platform::Event&) { isCancelled_ = true; });
    addEventListener(COMPLETE, [this](platform::Event&) { isCancelled_ = false; });
    addEventListener(TRIGGERED, [this](platform::Event& e) { onTriggered(e); });
}

void SpriteButton::setEnabled(bool value) {
    _enabled = value;
    setTouchable(value);
    setAlpha(value ? 1.0 : ALPHA_WHEN_DISABLED);
}

void SpriteButton::setSoundSetting(const SoundIdOrSetting& soundIdOrSetting) {
    if (const auto* id = std::get_if<std::string>(&soundIdOrSetting)) {
        soundId = *id;
    } else if (const auto* setting = std::get_if<const ButtonSoundSetting*>(&soundIdOrSetting)) {
        // Settings are told apart by address. A null setting matches neither and leaves the sound
        // as it is, just as an empty variant does.
        if (*setting == &ButtonSoundSetting::NO_SOUND)
            soundId.reset();
        else if (*setting == &ButtonSoundSetting::DEFAULT)
            soundId = DEFAULT_SE;
    }
}

bool SpriteButton::hitsFace(double globalX, double globalY) const {
    // The point is converted into the face's own space, so the area tested grows with the button
    // while it is pressed.
    platform::Point local = _contents->globalToLocal({globalX, globalY});
    return _contents->hitTest(local, true) != nullptr;
}

void SpriteButton::onTouch(platform::TouchEvent& event) {
    const platform::Touch* touch = event.getTouch(this);
    if (!touch) return;
    switch (touch->phase) {
        case platform::TouchPhase::Began:
            if (!_enabled) return;
            nativeDown = true;
            setScale(PRESS_SCALE);
            // The last child is drawn on top, so the enlarged button is not covered by its
            // siblings.
            if (!disableForefront && parent()) parent()->setChildIndex(this, parent()->numChildren() - 1);
            break;
        case platform::TouchPhase::Moved:
            // Leaving the face gives up the press for good: sliding back on does not arm the
            // button again, so that release does not fire.
            if (!_enabled || !hitsFace(touch->globalX, touch->globalY)) {
                nativeDown = false;
                setScale(1);
            }
            break;
        case platform::TouchPhase::Ended: {
            // Everything is checked again at the release, since the button may have been disabled
            // or become untouchable on the stage during the press.
            const bool fires = nativeDown && hitsFace(touch->globalX, touch->globalY) && isTouchableInStage(_contents.get()) &&
                               _enabled;
            // Cleared before the dispatch, so a listener that asks isPressed gets false.
            nativeDown = false;
            setScale(1);
            // Dispatched last: a listener may take the button away.
            if (fires) dispatchEventWith(TRIGGERED, data, true);
            break;
        }
        default: break;
    }
}

void SpriteButton::onTriggered(platform::Event& event) {
    // A cancelled button makes no sound, and the event does not bubble on to the parents.
    if (isCancelled_) {
        event.stopPropagation();
        return;
    }
    if (_playSE && soundId) playSystemSound(*soundId);
}

void SpriteButton::dispose() {
    removeEventListeners();
    // The contents are taken out undisposed before the base class cleans up, so whoever else holds
    // the face can go on using it.
    removeChildren(0, -1, false);
    platform::Sprite::dispose();
}

}  // namespace rabbit
