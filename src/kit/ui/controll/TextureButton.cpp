/*
 * Adds a registration point, a tap sound and cancelling to the platform's button, which handles
 * the touches itself. Its own listener sees each TRIGGERED first and either stops the event or
 * plays the sound and lets it pass. SCROLL and COMPLETE, the same events SpriteButton uses, set
 * and clear the cancel flag, so a scrolling owner can treat both kinds alike.
 */
#include "ui/controll/TextureButton.h"

#include "assets/SystemAssets.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/runtime/Error.h"
#include "platform/display/TextFormat.h"
#include "ui/controll/SpriteButton.h"
#include "ui/utils/playSystemSound.h"
#include "utils/isTouchableInStage.h"

namespace rabbit {

TextureButton::TextureButton(std::shared_ptr<platform::Texture> texture, double pivotX, double pivotY)
    : platform::Button(std::move(texture)) {
    setPivot(pivotX, pivotY);
    scaleWhenDown = PRESS_SCALE;
    // Registered before anyone else can listen, so it sees every "triggered" first.
    addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event& e) { onTriggered(e); });
    addEventListener(SpriteButton::SCROLL, [this](platform::Event&) { isCancelled_ = true; });
    addEventListener(SpriteButton::COMPLETE, [this](platform::Event&) { isCancelled_ = false; });
    setTextFormat(platform::TextFormat(SystemAssets::FONT_ROCKNROLL, 12, 0xFFFFFF));
}

namespace {
const std::shared_ptr<platform::Image>& required(const std::shared_ptr<platform::Image>& image) {
    if (!image) throw platform::Error::named("ArgumentError", "[TextureButton] a button needs an image");
    return image;
}
}  // namespace

// Only the texture and the registration point are taken over; giving the image another texture
// later does not change the button.
TextureButton::TextureButton(const std::shared_ptr<platform::Image>& image)
    : TextureButton(required(image)->texture(), image->pivotX(), image->pivotY()) {}

void TextureButton::onTriggered(platform::Event& event) {
    // Stopping the event immediately also keeps it from the listeners added to this button after
    // its own, so a cancelled or untouchable button does not reach them.
    if (isCancelled_ || !isTouchableInStage(this)) {
        event.stopImmediatePropagation();
        return;
    }
    if (_playSE && soundId) playSystemSound(*soundId);
}

}  // namespace rabbit
