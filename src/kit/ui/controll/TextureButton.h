// TextureButton: the display library's button with a texture face, as the game uses it: pressed
// scale 1.2, the tap sound of the system group, and no "triggered" while the press was cancelled
// or the button or an ancestor is hidden or untouchable (a back key sent to a faded-out back
// button does nothing).
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/Button.h"

namespace platform {
class Image;
}

namespace rabbit {

class TextureButton : public platform::Button {
public:
    static constexpr const char* DEFAULT_SE = "SE_SYS_TOUCH_1";
    static constexpr double PRESS_SCALE = 1.2;

    TextureButton(std::shared_ptr<platform::Texture> texture, double pivotX, double pivotY);

    void setPlaySE(bool value) { _playSE = value; }
    bool isCancelled() const { return isCancelled_; }

    // The tap sound, none for a silent button.
    std::optional<std::string> soundId = std::string(DEFAULT_SE);
    std::any data;

protected:
    // The face and registration point of an image (which must be given).
    explicit TextureButton(const std::shared_ptr<platform::Image>& image);

private:
    void onTriggered(platform::Event& event);

    bool isCancelled_ = false;
    bool _playSE = true;
};

}  // namespace rabbit
