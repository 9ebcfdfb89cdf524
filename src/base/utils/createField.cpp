/*
 * Builds an input field from the NativeField constants and the given text, width and limit, and
 * returns it shared without adding it to a container; that is left to the code receiving it.
 */
#include "utils/createField.h"

#include <algorithm>

namespace rabbit {

std::shared_ptr<platform::TextInputField> createField(const std::string& text, double width, int maxChar) {
    platform::TextFormat format(NativeField::FONT, NativeField::FONT_SIZE, NativeField::COLOR, "center", "center");
    auto field = std::make_shared<platform::TextInputField>(width, NativeField::HEIGHT, text, format);
    field->setBackground(false);
    // A negative limit means none, as 0 does.
    field->setMaxChars(static_cast<std::size_t>(std::max(0, maxChar)));
    field->setVisible(true);
    return field;
}

}  // namespace rabbit
