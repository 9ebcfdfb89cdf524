/*
 * Lays a label over a texture button and scales it along with the button's state.
 */
#include "ui/controll/SButton.h"

#include "platform/display/Image.h"
#include "platform/runtime/Error.h"

namespace rabbit {

SButton::SButton(const std::shared_ptr<platform::Image>& baseImage, std::shared_ptr<platform::DisplayObject> label)
    : TextureButton(baseImage), labelSprite(std::move(label)) {
    if (!labelSprite) throw platform::Error::named("ArgumentError", "[SButton] a button needs a label");
    // The label covers part of the face, so it must not take touches meant for the button.
    labelSprite->setTouchable(false);
    // Children are placed in the button's own space: with a pivot of (50, 30) the label sits at
    // (50, 22).
    labelSprite->setPosition(pivotX(), pivotY() - LABEL_RAISE);
    addChild(labelSprite);
}

void SButton::setState(const std::string& state) {
    if (state == DOWN) {
        if (labelSprite) labelSprite->setScale(PRESS_SCALE);
    } else if (state == UP || state == OVER || state == DISABLED) {
        if (labelSprite) labelSprite->setScale(1);
    } else {
        // Thrown before the base class is told, so a bad state changes neither label nor face.
        throw platform::Error("Invalid button state: " + state);
    }
    TextureButton::setState(state);
}

}  // namespace rabbit
