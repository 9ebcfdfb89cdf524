// displayTweens: the properties of a display object that the windows animate, as tween
// properties (getter and setter pairs). The object must outlive the tween: give the tween an
// owner that stops it when the object goes.
#pragma once

#include "platform/tween/TweenProperty.h"

namespace platform {
class DisplayObject;
}

namespace rabbit {

platform::TweenProperty alphaOf(platform::DisplayObject& object);
platform::TweenProperty xOf(platform::DisplayObject& object);
platform::TweenProperty yOf(platform::DisplayObject& object);
platform::TweenProperty scaleXOf(platform::DisplayObject& object);
platform::TweenProperty scaleYOf(platform::DisplayObject& object);
// Both scales set together; read as the horizontal one.
platform::TweenProperty scaleOf(platform::DisplayObject& object);

}  // namespace rabbit
