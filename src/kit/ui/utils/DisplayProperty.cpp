/*
 * Pairs a getter and a setter of a display object into a tween property, one pair for each value
 * that can be animated. The public functions differ only in the pair they pass; through turns the
 * raw pointer into a weak handle and hands all three to the property, calling neither lambda
 * itself.
 */
#include "ui/utils/DisplayProperty.h"

#include <stdexcept>

namespace rabbit {

namespace {
// The property reads and writes through a weak handle: a tween never keeps the object alive nor
// touches it once it has gone.
template <class Get, class Set>
platform::TweenProperty through(platform::DisplayObject* o, Get get, Set set) {
    // The handle comes from the object's own weak_from_this, since a raw pointer carries no
    // ownership. It is expired for a null pointer, for an object on the stack and inside the
    // object's own constructor, where no shared pointer owns it yet; all of these end in the throw
    // below.
    std::weak_ptr<platform::DisplayObject> weak = o ? o->weak_from_this() : std::weak_ptr<platform::DisplayObject>();
    if (weak.expired()) throw std::logic_error("[DisplayProperty] the object must be held by a shared pointer");
    return platform::TweenProperty::of(std::move(weak), std::move(get), std::move(set));
}
}  // namespace

platform::TweenProperty DisplayProperty::alpha(platform::DisplayObject* o) {
    return through(o, [](platform::DisplayObject& d) { return d.alpha(); }, [](platform::DisplayObject& d, double v) { d.setAlpha(v); });
}

platform::TweenProperty DisplayProperty::x(platform::DisplayObject* o) {
    return through(o, [](platform::DisplayObject& d) { return d.x(); }, [](platform::DisplayObject& d, double v) { d.setX(v); });
}

platform::TweenProperty DisplayProperty::y(platform::DisplayObject* o) {
    return through(o, [](platform::DisplayObject& d) { return d.y(); }, [](platform::DisplayObject& d, double v) { d.setY(v); });
}

platform::TweenProperty DisplayProperty::scaleX(platform::DisplayObject* o) {
    return through(o, [](platform::DisplayObject& d) { return d.scaleX(); }, [](platform::DisplayObject& d, double v) { d.setScaleX(v); });
}

platform::TweenProperty DisplayProperty::scaleY(platform::DisplayObject* o) {
    return through(o, [](platform::DisplayObject& d) { return d.scaleY(); }, [](platform::DisplayObject& d, double v) { d.setScaleY(v); });
}

platform::TweenProperty DisplayProperty::scale(platform::DisplayObject* o) {
    // With scaleX 2 and scaleY 1 the getter gives 2, and the first write makes both scales equal,
    // so uneven proportions are lost.
    return through(o, [](platform::DisplayObject& d) { return d.scaleX(); }, [](platform::DisplayObject& d, double v) { d.setScale(v); });
}

platform::TweenProperty DisplayProperty::rotation(platform::DisplayObject* o) {
    return through(o, [](platform::DisplayObject& d) { return d.rotation(); }, [](platform::DisplayObject& d, double v) { d.setRotation(v); });
}

}  // namespace rabbit
