#include "ui/utils/DisplayProperty.h"

namespace rabbit {

platform::TweenProperty DisplayProperty::alpha(platform::DisplayObject* o) {
    return {[o] { return o->alpha(); }, [o](double v) { o->setAlpha(v); }};
}

platform::TweenProperty DisplayProperty::x(platform::DisplayObject* o) {
    return {[o] { return o->x(); }, [o](double v) { o->setX(v); }};
}

platform::TweenProperty DisplayProperty::y(platform::DisplayObject* o) {
    return {[o] { return o->y(); }, [o](double v) { o->setY(v); }};
}

platform::TweenProperty DisplayProperty::scaleX(platform::DisplayObject* o) {
    return {[o] { return o->scaleX(); }, [o](double v) { o->setScaleX(v); }};
}

platform::TweenProperty DisplayProperty::scaleY(platform::DisplayObject* o) {
    return {[o] { return o->scaleY(); }, [o](double v) { o->setScaleY(v); }};
}

platform::TweenProperty DisplayProperty::scale(platform::DisplayObject* o) {
    return {[o] { return o->scaleX(); }, [o](double v) { o->setScale(v); }};
}

platform::TweenProperty DisplayProperty::rotation(platform::DisplayObject* o) {
    return {[o] { return o->rotation(); }, [o](double v) { o->setRotation(v); }};
}

}  // namespace rabbit
