/*
 * Builds a message box from a frame, a panel inside it, a text and an OK button, and keeps its
 * height fitted to the text. Changes to the message, the text format or the button's visibility
 * end in relayout(), which places the button and sizes both backgrounds. Touches on the button
 * reach onButtonTouch(), which turns a press and release into a TRIGGERED event sent from the
 * button.
 */
#include "platform/ui/NativeDialog.h"

#include <algorithm>

#include "platform/display/DisplayEvents.h"
#include "platform/display/FontRegistry.h"

namespace platform {

namespace {
constexpr double BUTTON_FONT_SIZE = 36;
}  // namespace

NativeDialog::NativeDialog(const std::string& message) {
    // The height of 1 only holds until relayout() at the end of the constructor.
    frame_ = std::make_shared<Quad>(WIDTH, 1, FRAME_COLOR);
    panel_ = std::make_shared<Quad>(WIDTH - 2 * FRAME, 1, PANEL_COLOR);
    panel_->setPosition(FRAME, FRAME);
    addChild(frame_);
    addChild(panel_);

    TextFormat format(FontRegistry::DEFAULT_FONT, 32, 0xFFFFFF, "center", "top");
    text_ = std::make_shared<TextField>(WIDTH - 2 * PADDING, MIN_TEXT_HEIGHT, message, format);
    text_->setWordWrap(true);
    text_->setAutoSize(TextField::AUTO_SIZE_VERTICAL);
    text_->setTouchable(false);
    text_->setName("text");
    text_->setPosition(PADDING, PADDING);
    addChild(text_);

    buttonOK_ = std::make_shared<Sprite>();
    buttonOK_->setName("buttonOK");
    buttonFace_ = std::make_shared<Quad>(BUTTON_WIDTH, BUTTON_HEIGHT, BUTTON_COLOR);
    buttonLabel_ = std::make_shared<TextField>(BUTTON_WIDTH, BUTTON_HEIGHT, "OK",
                                               TextFormat(FontRegistry::DEFAULT_FONT, BUTTON_FONT_SIZE, 0xFFFFFF));
    buttonLabel_->setTouchable(false);
    buttonOK_->addChild(buttonFace_);
    buttonOK_->addChild(buttonLabel_);
    buttonOK_->addEventListener(DisplayEvents::TOUCH, [this](Event& e) { onButtonTouch(e); });
    addChild(buttonOK_);
    relayout();
}

void NativeDialog::setMessage(const std::string& message) {
    text_->setText(message);
    relayout();
}

void NativeDialog::setTextFormat(const TextFormat& format) {
    text_->setFormat(format);
    relayout();
}

void NativeDialog::setButtonVisible(bool visible) {
    buttonOK_->setVisible(visible);
    buttonOK_->setTouchable(visible);
    relayout();
}

void NativeDialog::relayout() {
    double textHeight = std::max(MIN_TEXT_HEIGHT, text_->fieldHeight());
    double buttonTop = PADDING + textHeight + PADDING;
    buttonOK_->setPosition((WIDTH - BUTTON_WIDTH) / 2, buttonTop);
    // With the button the height is three paddings, the text and the button; without it, two
    // paddings and the text.
    panelHeight_ = buttonOK_->visible() ? buttonTop + BUTTON_HEIGHT + PADDING : buttonTop;
    frame_->setSize(WIDTH, panelHeight_);
    panel_->setSize(WIDTH - 2 * FRAME, panelHeight_ - 2 * FRAME);
}

void NativeDialog::onButtonTouch(Event& e) {
    auto* touchEvent = dynamic_cast<TouchEvent*>(&e);
    if (!touchEvent) return;
    const Touch* touch = touchEvent->getTouch(buttonOK_.get());
    if (!touch) return;
    if (touch->phase == TouchPhase::Began) {
        // Remembers the press, so an Ended without a Began on the button before it does nothing.
        pressed_ = true;
        buttonFace_->setColor(BUTTON_DOWN_COLOR);
    } else if (touch->phase == TouchPhase::Ended && pressed_) {
        pressed_ = false;
        buttonFace_->setColor(BUTTON_COLOR);
        // Only a release over the button counts; sliding off abandons the press.
        Point local = buttonOK_->globalToLocal(Point(touch->globalX, touch->globalY));
        // The edges count as inside. Visibility is checked again because the button may have been
        // hidden between press and release.
        if (local.x >= 0 && local.y >= 0 && local.x <= BUTTON_WIDTH && local.y <= BUTTON_HEIGHT && buttonOK_->visible())
            buttonOK_->dispatchEventWith(DisplayEvents::TRIGGERED, {}, true);
    }
}

}  // namespace platform
