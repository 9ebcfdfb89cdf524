// NativeDialog: a message box drawn entirely by code, for the moments when no picture file may
// exist yet: a dark panel with a light frame, a multi-line text field and an OK button. The OK
// button dispatches "triggered" (bubbling) when a press that began on it ends on it. Sizes are
// the dialog's own units; its owner places and scales it.
#pragma once

#include <memory>
#include <string>

#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"

namespace platform {

class NativeDialog : public Sprite {
public:
    static constexpr double WIDTH = 660;
    static constexpr double PADDING = 40;
    static constexpr double FRAME = 4;
    static constexpr double BUTTON_WIDTH = 220;
    static constexpr double BUTTON_HEIGHT = 80;
    // The text area is never lower than this, so a one-line message still reads as a dialog.
    static constexpr double MIN_TEXT_HEIGHT = 120;
    static constexpr unsigned PANEL_COLOR = 0x202830;
    static constexpr unsigned FRAME_COLOR = 0xD8DDE2;
    static constexpr unsigned BUTTON_COLOR = 0x3C78C8;
    static constexpr unsigned BUTTON_DOWN_COLOR = 0x2A5896;

    explicit NativeDialog(const std::string& message = "");

    // The message field; after changing its text or format call relayout().
    const std::shared_ptr<TextField>& text() const { return text_; }
    // The clickable OK button.
    const std::shared_ptr<Sprite>& buttonOK() const { return buttonOK_; }
    // Shows or hides the OK button (a dialog that must not be left has none); the panel ends
    // below the text without it.
    void setButtonVisible(bool visible);
    // Sets the message and lays the dialog out again.
    void setMessage(const std::string& message);
    void setTextFormat(const TextFormat& format);
    // Fits the panel to the message: the text, then the button (when shown) below it.
    void relayout();
    // The panel's size in the dialog's units.
    double panelWidth() const { return WIDTH; }
    double panelHeight() const { return panelHeight_; }

private:
    void onButtonTouch(Event& e);

    std::shared_ptr<Quad> frame_;
    std::shared_ptr<Quad> panel_;
    std::shared_ptr<TextField> text_;
    std::shared_ptr<Sprite> buttonOK_;
    std::shared_ptr<Quad> buttonFace_;
    std::shared_ptr<TextField> buttonLabel_;
    double panelHeight_ = 0;
    bool pressed_ = false;
};

}  // namespace platform
