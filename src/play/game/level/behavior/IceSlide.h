// IceSlide: the slide of a rabbit standing on ice: half its landing speed, carried on and worn
// down a little every fixed step, handed on as its fall speed when it slides off.
#pragma once

namespace rabbit {

class IPlayer;
class StepData;

class IceSlide {
public:
    // Each fixed step the slide is divided by this.
    static constexpr double FRICTION = 1.02;
    // Share of the landing speed that becomes the slide.
    static constexpr double LANDING_SHARE = 0.5;
    // Share of the slide the rabbit keeps as its speed when it slides off the disc.
    static constexpr double SLIP_OUT_SHARE = 0.25;

    // Ice always lands the rabbit, also with its centre off the disc (no hover).
    void land(IPlayer& rabbit, StepData& step);
    // One fixed step on the ice: the rabbit moves by the slide, which then wears down and
    // becomes the rabbit's speed.
    void carry(IPlayer& rabbit);
    void slipOut(IPlayer& rabbit) const;
    void clear() { slipX = slipY = 0; }

    double slipX = 0;
    double slipY = 0;
};

}  // namespace rabbit
