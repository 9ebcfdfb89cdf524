/*
 * A container whose optional clip rectangle narrows bounds, hit tests and drawing; without one,
 * each falls through to the container's behaviour.
 */
#include "platform/display/Sprite.h"

#include "platform/display/Painter.h"

namespace platform {

Rectangle Sprite::getBounds(const DisplayObject* targetSpace) const {
    Rectangle b = DisplayObjectContainer::getBounds(targetSpace);
    if (!clipRect_) return b;
    Rectangle clip = transformedBounds(*clipRect_, targetSpace);
    // A childless sprite reports the clip itself, as there are no contents to intersect with.
    return numChildren() == 0 ? clip : b.intersection(clip);
}

DisplayObject* Sprite::hitTest(const Point& localPoint, bool forTouch) {
    if (clipRect_ && !clipRect_->contains(localPoint)) return nullptr;
    return DisplayObjectContainer::hitTest(localPoint, forTouch);
}

void Sprite::render(Painter& painter) {
    if (!clipRect_) {
        DisplayObjectContainer::render(painter);
        return;
    }
    painter.pushClipRect(*clipRect_);
    // Skips the children when nothing remains visible, yet the pop still has to match the push.
    if (!painter.clippedAway()) DisplayObjectContainer::render(painter);
    painter.popClipRect();
}

}  // namespace platform
