// NativeInputDialog: a dialog that takes one line of typed text through a native input field laid
// over the GPU layers: a title, a description, OK (enabled only while the field holds text) and
// close. The field is made with the dialog and goes into the caller's native container, centred on
// the layout's guide point, once the drop-in has ended; the caller empties the container after the
// dialog has closed. Results: "BUTTON_OK", "BUTTON_CLOSE".
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/EventDispatcher.h"
#include "ui/window/UIWindow.h"

namespace platform {
class TextInputField;
}

namespace rabbit {

class NativeInputDialog : public UIWindow {
public:
    static constexpr double FIELD_WIDTH = 400;

    struct Rules {
        const char* component;
        const char* guide;       // the guide point the field is centred on
        const char* titleKey;    // locale texts
        const char* descriptionKey;
        int maxChars;
        const char* restrict;    // the characters the field takes ("" any)
    };

    NativeInputDialog(const Rules& rules, std::shared_ptr<platform::Sprite> nativeContainer,
                      const std::string& initialText);
    ~NativeInputDialog() override;

    void show() override;
    void dispose() override;

    // The text as typed.
    std::string text() const;
    const std::shared_ptr<platform::TextInputField>& field() const { return field_; }

private:
    void evaluateOK();
    void placeField();

    Rules rules_;
    std::shared_ptr<platform::Sprite> nativeContainer_;
    std::shared_ptr<platform::TextInputField> field_;
    // The change listener and the drop-in's end: ended by dispose.
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
