// SwingController: the swing of one link of a hanging chain: it turns against its own sideways
// speed changes and against an outside push, springs back towards upright, and loses speed.
#pragma once

namespace platform {
class DisplayObject;
}

namespace rabbit {

class SwingController {
public:
    static constexpr double SLOWDOWN_RATE = 0.8;
    static constexpr double MAX_SWING_ANGLE = 90;
    // Both rates grow with the link's height: a long sign swings more than a short chain.
    static constexpr double SWING_RATE_PER_100 = 0.002;
    static constexpr double SWING_BACK_RATE_PER_100 = 0.03;

    // Reads the link's x and height as they are now.
    explicit SwingController(platform::DisplayObject& link);

    // One step; u is the sideways speed the link gets from outside.
    void update(double u);

    double velocity() const { return w_; }
    double swingRate() const { return swingRate_; }
    double swingBackRate() const { return swingBackRate_; }

private:
    platform::DisplayObject& link_;
    double w_ = 0;
    double prevX_;
    double prevVx_ = 0;
    double swingRate_;
    double swingBackRate_;
};

}  // namespace rabbit
