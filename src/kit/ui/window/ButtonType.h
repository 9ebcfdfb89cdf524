// ButtonType: the result values of window buttons, which windows report and callers compare with.
#pragma once

namespace rabbit {

struct ButtonType {
    static constexpr const char* OK = "BUTTON_OK";
    // Close buttons, the window back button and the back key, the quit and back buttons.
    static constexpr const char* CLOSE = "BUTTON_CLOSE";
    static constexpr const char* YES = "BUTTON_YES";
    static constexpr const char* NO = "BUTTON_NO";
};

}  // namespace rabbit
