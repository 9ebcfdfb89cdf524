// RuntimeEvents: the names and payloads of the notices the runtime dispatches on the EventLoop.
#pragma once

#include <string>
#include <vector>

namespace platform::RuntimeEvents {

inline constexpr const char* ACTIVATE = "activate";
inline constexpr const char* DEACTIVATE = "deactivate";
// Payload: InvokeData. A link opened in the app's URL scheme arrives as reason "openUrl".
inline constexpr const char* INVOKE = "invoke";
// The device's back key (Escape or Backspace on a desktop). Payload: none.
inline constexpr const char* BACK_KEY = "backKey";
// Payload: TouchData.
inline constexpr const char* TOUCH = "touch";
// Payload: platform::Error. preventDefault() suppresses the default trace on stderr.
inline constexpr const char* UNCAUGHT_ERROR = "uncaughtError";
// Dispatched once per frame after the frame listeners. Payload: none.
inline constexpr const char* ENTER_FRAME = "enterFrame";
// The window was resized. Payload: none.
inline constexpr const char* RESIZE = "resize";

inline constexpr const char* OPEN_URL = "openUrl";

// Text typed into the focused input field, committed (UTF-8). Payload: TextInputData.
inline constexpr const char* TEXT_INPUT = "textInput";
// The input method's text being composed, not yet committed (empty when it ends). Payload:
// TextCompositionData.
inline constexpr const char* TEXT_COMPOSITION = "textComposition";
// An editing key while text entry is on. Payload: TextEditKey.
inline constexpr const char* TEXT_EDIT_KEY = "textEditKey";

struct TextInputData {
    std::string text;
};

struct TextCompositionData {
    std::string text;
    int cursor = 0;  // characters into the composed text
    int selectionLength = 0;
};

enum class TextEditKey { Backspace, Delete, Left, Right, Home, End, Enter };

struct InvokeData {
    std::string reason;
    std::vector<std::string> arguments;
};

enum class TouchPhase { Began, Moved, Ended, Hover };

struct TouchData {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    double x = 0;  // in screen pixels
    double y = 0;
};

}  // namespace platform::RuntimeEvents
