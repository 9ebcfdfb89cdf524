/*
 * Darkens the view with a black quad sized when the dimmer is made. Direct calls and tweens both
 * go through setBrightness, which keeps the stored value and the quad's alpha in step.
 */
#include "ui/window/Dimmer.h"

#include "core/AppInfo.h"

namespace rabbit {

Dimmer::Dimmer() {
    const AppInfo::View view = AppInfo::view();
    wrap = std::make_shared<platform::Quad>(view.width, view.height, 0x000000);
    wrap->setPosition(view.x, view.y);
    addChild(wrap);
    setBrightness(1);
}

void Dimmer::setBrightness(double value) {
    _brightness = value;
    wrap->setAlpha(1 - value);
}

platform::TweenProperty Dimmer::brightnessOf(const std::shared_ptr<Dimmer>& dimmer) {
    return platform::TweenProperty::of(dimmer, [](Dimmer& d) { return d.brightness(); },
                                       [](Dimmer& d, double v) { d.setBrightness(v); });
}

}  // namespace rabbit
