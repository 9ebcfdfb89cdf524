/*
 * Steps an item window frame by frame, and adds the layout's offset to an icon's own position to
 * place it.
 */
#include "support/kit/ItemWindowSteps.h"

#include "platform/runtime/EventLoop.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/AbstractItemWindow.h"

namespace testsupport {

void stepItemWindow(platform::EventLoop& loop, rabbit::AbstractItemWindow& window, int frames) {
    for (int i = 0; i < frames; ++i) {
        // One frame at 60 per second, about 16.67 ms, so 60 frames advance the clock one second.
        loop.advance(1000.0 / 60);
        window.update();
    }
}

platform::Point itemIconOnScreen(rabbit::AbstractItemWindow& window, const std::string& itemId) {
    auto icon = window.infoDic().getIcon(itemId);
    return {icon->x() + window.getLayout()->x(), icon->y() + window.getLayout()->y()};
}

}  // namespace testsupport
