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

}  // namespace rabbit
