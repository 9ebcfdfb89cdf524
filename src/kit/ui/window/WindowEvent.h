// WindowEvent: the names of the events windows dispatch.
#pragma once

namespace rabbit {

struct WindowEvent {
    static constexpr const char* SELECT = "window_select";
    // The user chose: the event's data is the result value.
    static constexpr const char* TOUCH = "window_touch";
    // The window has started to close; data "BUTTON_CLOSE" whatever closed it.
    static constexpr const char* CLOSE = "window_close";
    static constexpr const char* RETRY = "window_retry";
    static constexpr const char* RESUME = "window_resume";
    static constexpr const char* HOME = "window_home";
    static constexpr const char* NEXT = "window_next";
    static constexpr const char* USE_ITEM = "window_item";
};

}  // namespace rabbit
