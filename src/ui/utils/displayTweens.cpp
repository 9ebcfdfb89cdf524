/*
 * Wraps pairs of display object accessors as getter and setter closures, so a tween can read a
 * start value and write new ones without knowing the object's type.
 */
#include "ui/utils/displayTweens.h"

#include "platform/display/DisplayObject.h"

namespace rabbit {

// The closures copy a plain pointer and do not keep the object alive.
platform::TweenProperty alphaOf(platform::DisplayObject& object) {
    auto* o = &object;
    return {[o] { return o->alpha(); }, [o](double v) { o->setAlpha(v); }};
}

platform::TweenProperty xOf(platform::DisplayObject& object) {
    auto* o = &object;
    return {[o] { return o->x(); }, [o](double v) { o->setX(v); }};
}

platform::TweenProperty yOf(platform::DisplayObject& object) {
    auto* o = &object;
    return {[o] { return o->y(); }, [o](double v) { o->setY(v); }};
}

platform::TweenProperty scaleXOf(platform::DisplayObject& object) {
    auto* o = &object;
    return {[o] { return o->scaleX(); }, [o](double v) { o->setScaleX(v); }};
}

platform::TweenProperty scaleYOf(platform::DisplayObject& object) {
    auto* o = &object;
    return {[o] { return o->scaleY(); }, [o](double v) { o->setScaleY(v); }};
}

// An object scaled 2 across and 1 down reads as 2, and the first write makes both scales equal, so
// uneven scales are lost.
platform::TweenProperty scaleOf(platform::DisplayObject& object) {
    auto* o = &object;
    return {[o] { return o->scaleX(); }, [o](double v) { o->setScale(v); }};
}

}  // namespace rabbit
