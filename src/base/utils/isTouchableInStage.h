// isTouchableInStage: false when the display object or any of its ancestors is invisible or not
// touchable; true otherwise.
#pragma once

namespace platform {
class DisplayObject;
}

namespace rabbit {

bool isTouchableInStage(const platform::DisplayObject* target);

}  // namespace rabbit
