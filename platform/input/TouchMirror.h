// TouchMirror: a second finger for a desktop. While a modifier key (Ctrl) is held when the mouse
// button goes down, that press comes with a second touch mirrored about the window's centre,
// which moves and ends with the mouse, so two-finger gestures (a pinch, a turn) can be made
// with one mouse. The window hands both touches to the runtime like any others.
#pragma once

#include <vector>

#include "platform/runtime/RuntimeEvents.h"

namespace platform {

class TouchMirror {
public:
    // The mouse is touch 0 and real fingers count from 1; the mirrored finger keeps clear of both.
    static constexpr int MIRRORED_TOUCH_ID = 1000;

    // The touches one mouse event makes: the mouse's own touch, then the mirrored one while a
    // mirrored press lasts. x and y are pixels of a window width × height.
    std::vector<RuntimeEvents::TouchData> mouse(RuntimeEvents::TouchPhase phase, double x, double y, bool modifierHeld,
                                                double width, double height);
    bool mirroring() const { return mirroring_; }

private:
    bool mirroring_ = false;
};

}  // namespace platform
