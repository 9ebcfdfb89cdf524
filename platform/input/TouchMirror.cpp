#include "platform/input/TouchMirror.h"

namespace platform {

std::vector<RuntimeEvents::TouchData> TouchMirror::mouse(RuntimeEvents::TouchPhase phase, double x, double y,
                                                         bool modifierHeld, double width, double height) {
    using P = RuntimeEvents::TouchPhase;
    std::vector<RuntimeEvents::TouchData> out{{0, phase, x, y}};
    // The modifier counts when the press begins; letting it go mid-drag keeps the gesture whole.
    if (phase == P::Began) mirroring_ = modifierHeld;
    if (!mirroring_ || phase == P::Hover) return out;
    out.push_back({MIRRORED_TOUCH_ID, phase, width - x, height - y});
    if (phase == P::Ended) mirroring_ = false;
    return out;
}

}  // namespace platform
