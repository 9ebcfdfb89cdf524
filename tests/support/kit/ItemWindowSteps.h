// ItemWindowSteps: an item window driven as its owner drives it: each frame the loop's clock (and
// with it the tween clock) moves one frame, then the window's update runs; and where an item's
// icon stands on the screen (the window at the origin of its layer).
#pragma once

#include <string>

#include "platform/display/Geometry.h"

namespace platform {
class EventLoop;
}

namespace rabbit {
class AbstractItemWindow;
}

namespace testsupport {

void stepItemWindow(platform::EventLoop& loop, rabbit::AbstractItemWindow& window, int frames);
platform::Point itemIconOnScreen(rabbit::AbstractItemWindow& window, const std::string& itemId);

}  // namespace testsupport
