// Dimmer: a black quad over the current view whose opacity is 1 − brightness: brightness 1 (a new
// dimmer) shows nothing, 0.6 is the standard dim, 0 is black. It absorbs the touches that land on
// it in its own tree whatever its brightness.
#pragma once

#include <memory>

#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/tween/TweenProperty.h"

namespace rabbit {

class Dimmer : public platform::Sprite {
public:
    static constexpr double DIMMED = 0.6;

    Dimmer();

    double brightness() const { return _brightness; }
    void setBrightness(double value);
    // The brightness as a tween property, through a weak handle: the tween never outlives it.
    static platform::TweenProperty brightnessOf(const std::shared_ptr<Dimmer>& dimmer);

    const std::shared_ptr<platform::Quad>& quad() const { return wrap; }

private:
    std::shared_ptr<platform::Quad> wrap;
    double _brightness = 1;
};

}  // namespace rabbit
