// SpriteButton: a tap button around any display object (a picture, a nine-slice picture or a
// sprite of several pictures). It grows to 1.2 while pressed, comes to the front of its parent,
// and fires "triggered" (bubbling, with its data) when a press ends on it, playing its tap sound
// from the system group.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/Sprite.h"
#include "ui/controll/ButtonSoundSetting.h"

namespace platform {
class TouchEvent;
}

namespace rabbit {

class SpriteButton : public platform::Sprite {
public:
    static constexpr const char* DEFAULT_SE = "SE_SYS_TOUCH_1";
    static constexpr double PRESS_SCALE = 1.2;
    static constexpr double ALPHA_WHEN_DISABLED = 0.5;
    // Sent to a button (by a scrolling owner) to cancel the press under way, and to end that.
    static constexpr const char* SCROLL = "scroll";
    static constexpr const char* COMPLETE = "complete";

    explicit SpriteButton(std::shared_ptr<platform::DisplayObject> contents);

    const std::shared_ptr<platform::DisplayObject>& contents() const { return _contents; }
    bool enabled() const { return _enabled; }
    // Also makes the button touchable or not and draws it at opacity 1 or 0.5.
    void setEnabled(bool value);
    void setPlaySE(bool value) { _playSE = value; }
    // NO_SOUND clears the sound, DEFAULT restores "SE_SYS_TOUCH_1", a text is a sound id; nothing
    // else changes anything.
    void setSoundSetting(const SoundIdOrSetting& soundIdOrSetting);
    bool isCancelled() const { return isCancelled_; }
    bool isPressed() const { return nativeDown; }

    // Removes its listeners and takes its children out without disposing them.
    void dispose() override;

    // The tap sound, none for a silent button.
    std::optional<std::string> soundId = std::string(DEFAULT_SE);
    // What the button reports when it fires.
    std::any data;
    // When set, a press leaves the button where it stands among its siblings.
    bool disableForefront = false;

private:
    void onTouch(platform::TouchEvent& event);
    void onTriggered(platform::Event& event);
    bool hitsFace(double globalX, double globalY) const;

    bool _enabled = true;
    std::shared_ptr<platform::DisplayObject> _contents;
    bool isCancelled_ = false;
    bool _playSE = true;
    bool nativeDown = false;
};

}  // namespace rabbit
