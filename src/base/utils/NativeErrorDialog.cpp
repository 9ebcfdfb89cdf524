/*
 * Sets the format, then the message, and scales by the content scale factor as it stands at
 * construction.
 */
#include "utils/NativeErrorDialog.h"

#include "core/Terminal.h"

namespace rabbit {

NativeErrorDialog::NativeErrorDialog(const std::string& message) {
    platform::TextFormat format(FONT, FONT_SIZE, COLOR, "center", "top");
    setTextFormat(format);
    setMessage(message);
    setScale(Terminal::contentScaleFactor);
}

}  // namespace rabbit
