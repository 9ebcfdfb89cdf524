// SButton: a texture button with a label sprite laid over its face, 8 units above the
// registration point; the label grows with the face while the button is down (the buttons of
// the "others" panel).
#pragma once

#include <memory>
#include <string>

#include "ui/controll/TextureButton.h"

namespace platform {
class DisplayObject;
class Image;
}

namespace rabbit {

class SButton : public TextureButton {
public:
    static constexpr double LABEL_RAISE = 8;

    SButton(const std::shared_ptr<platform::Image>& baseImage, std::shared_ptr<platform::DisplayObject> labelSprite);

    const std::shared_ptr<platform::DisplayObject>& getLabelSprite() const { return labelSprite; }
    // "down" shows the label at the pressed scale, "up", "over" and "disabled" at 1; any other
    // state is the error "Invalid button state: " and the state.
    void setState(const std::string& state) override;

private:
    std::shared_ptr<platform::DisplayObject> labelSprite;
};

}  // namespace rabbit
