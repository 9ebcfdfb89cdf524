// showNativeErrorDialog: shows the program's own error dialog on the native overlay, over every
// GPU layer, centred on the used screen; it needs no downloaded asset, so the boot screen can use
// it before any exists. The promise resolves with the click when OK is pressed (the dialog is gone
// from the overlay by then); a fatal dialog has no OK button and never resolves.
#pragma once

#include <string>

#include "platform/runtime/Event.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

platform::Promise<platform::Event> showNativeErrorDialog(const std::string& message, bool fatal = false);

}  // namespace rabbit
