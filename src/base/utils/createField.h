// createField: a native input field: one line in the embedded font "RocknRollStd", size 40,
// white, centred, the given width and 60 high, no background, at most maxChar characters (0: no
// limit), holding `text`, visible. The name, friend-ID and takeover-code dialogs put it in their
// scene's native container and restrict it further (setRestrict("0-9")).
#pragma once

#include <memory>
#include <string>

#include "platform/display/TextInputField.h"

namespace rabbit {

struct NativeField {
    static constexpr const char* FONT = "RocknRollStd";
    static constexpr double FONT_SIZE = 40;
    static constexpr unsigned COLOR = 0xFFFFFF;
    static constexpr double HEIGHT = 60;
};

std::shared_ptr<platform::TextInputField> createField(const std::string& text, double width = 200, int maxChar = 0);

}  // namespace rabbit
