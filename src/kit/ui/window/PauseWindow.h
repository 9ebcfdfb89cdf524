// PauseWindow: the window of a paused play: go on playing (its close button or "still play",
// "BUTTON_CLOSE") or give up ("BUTTON_YES").
#pragma once

#include "ui/window/UIWindow.h"

namespace rabbit {

class PauseWindow : public UIWindow {
public:
    PauseWindow();
};

}  // namespace rabbit
