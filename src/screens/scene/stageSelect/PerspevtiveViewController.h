// PerspevtiveViewController: moves one scenery layer by its own share of an offset from where
// the design put it, which makes the parallax of the area backgrounds.
#pragma once

#include <memory>

#include "platform/display/Geometry.h"

namespace platform {
class DisplayObject;
}

namespace rabbit {

class PerspevtiveViewController {
public:
    // Remembers the view's present position as its base point.
    explicit PerspevtiveViewController(std::shared_ptr<platform::DisplayObject> view, double scrollRateX = 1,
                                       double scrollRateY = 1);

    // Places the view at the base point plus the rates times the offset.
    void setScrollOffset(double x, double y);
    const std::shared_ptr<platform::DisplayObject>& view() const { return view_; }
    double scrollRateX() const { return scrollRateX_; }
    double scrollRateY() const { return scrollRateY_; }
    const platform::Point& base() const { return base_; }

private:
    std::shared_ptr<platform::DisplayObject> view_;
    double scrollRateX_, scrollRateY_;
    platform::Point base_;
};

}  // namespace rabbit
