// InertiaScroll: the glide of a dragged row or map after the finger has left it: inside its
// range it slows by a constant factor a frame; past an end it is pulled back by a constant part
// of the overshoot a frame, so it closes on the end without passing it into a glide.
#pragma once

namespace rabbit {

class InertiaScroll {
public:
    // A free glide loses this factor of its speed a frame.
    static constexpr double SLOWDOWN = 1.1;
    // An overshoot closes by one part in this a frame.
    static constexpr double OVERSHOOT_RETURN = 10;

    InertiaScroll() = delete;

    // The velocity of the next free frame of an offset whose allowed range is low..high.
    static double glide(double offset, double velocity, double low, double high);
};

}  // namespace rabbit
