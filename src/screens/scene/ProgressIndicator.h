// ProgressIndicator: the busy spinner shown while a server call runs: the system picture
// "PROGRESS_INDICATOR" at the centre of the design frame, turning by 0.1 radian on every frame of
// its display tree from a random start.
#pragma once

#include <memory>

#include "platform/display/Sprite.h"

namespace rabbit {

class ProgressIndicator : public platform::Sprite {
public:
    static constexpr const char* IMAGE = "PROGRESS_INDICATOR";
    static constexpr double STEP = 0.1;

    ProgressIndicator();

    void stopRotation();
    void startRotation();
    bool isRotating() const { return frameListener_ != 0; }

private:
    platform::EventDispatcher::ListenerId frameListener_ = 0;
};

}  // namespace rabbit
