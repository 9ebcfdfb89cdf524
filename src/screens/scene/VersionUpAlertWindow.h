// VersionUpAlertWindow: the window a version-up answer leaves the player on: the message and a
// button that opens the game's page in the platform's app store in the browser each time it is
// pressed. It reports no result and never closes.
#pragma once

#include <string>

#include "ui/window/UIWindow.h"

namespace rabbit {

class VersionUpAlertWindow : public UIWindow {
public:
    static constexpr double MESSAGE_X = 80;
    static constexpr double MESSAGE_Y = 100;

    explicit VersionUpAlertWindow(const std::string& message);

    // The store page of this platform ("1" is iOS).
    static std::string storePage();
};

}  // namespace rabbit
