// Sprite: the plain container, with an optional clip rectangle (in its own coordinates) that
// limits both drawing and touches.
#pragma once

#include <optional>

#include "platform/display/DisplayObjectContainer.h"

namespace platform {

class Sprite : public DisplayObjectContainer {
public:
    const std::optional<Rectangle>& clipRect() const { return clipRect_; }
    void setClipRect(std::optional<Rectangle> r) { clipRect_ = r; }

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const Point& localPoint, bool forTouch = true) override;
    void render(Painter& painter) override;

private:
    std::optional<Rectangle> clipRect_;
};

}  // namespace platform
