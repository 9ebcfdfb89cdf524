// PlayerMessage: what a dialog may say of a failure. A message meant for the player (a locale
// text, the server's own words) is shown as it is; internal text (a trace tag such as
// "[AssetProvider]", a file path, a cipher's or the file system's raw words, the name of an
// internal kind of error) never is: the dialog says the locale's general failure with the code,
// and the whole message goes to the log. A storage failure says so, with the system's reason.
#pragma once

#include <string>

#include "platform/runtime/Error.h"

namespace rabbit {

class PlayerMessage {
public:
    PlayerMessage() = delete;

    // The locale message of a failure whose own text is internal; its $0 is the code.
    static constexpr const char* GENERAL_FAILURE_LABEL = "general_failure";

    // The text for a dialog; logs the whole error as an error of `where` when it is internal.
    static std::string of(const platform::Error& error, const std::string& where);
    // Whether the error's message may be shown to the player as it is.
    static bool isForThePlayer(const platform::Error& error);
};

}  // namespace rabbit
