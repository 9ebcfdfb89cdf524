// DisplayProperty: the tween properties of a display object (alpha, position, scale, rotation),
// so that screens animate their pictures without writing the getter and setter pair each time.
// The property holds the object weakly (it must be held by a shared pointer): once the object has
// gone the tween writes nothing; give the tween its owner's token so that it stops as well.
#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/tween/TweenProperty.h"

namespace rabbit {

class DisplayProperty {
public:
    DisplayProperty() = delete;

    static platform::TweenProperty alpha(platform::DisplayObject* o);
    static platform::TweenProperty x(platform::DisplayObject* o);
    static platform::TweenProperty y(platform::DisplayObject* o);
    static platform::TweenProperty scaleX(platform::DisplayObject* o);
    static platform::TweenProperty scaleY(platform::DisplayObject* o);
    // Both scales together (read from the horizontal one).
    static platform::TweenProperty scale(platform::DisplayObject* o);
    static platform::TweenProperty rotation(platform::DisplayObject* o);
};

}  // namespace rabbit
