/*
 * Builds the dialog, wires or hides its OK button, centres it and adds it to the native overlay,
 * which must exist by then. The promise resolves when OK dismisses the dialog; with `fatal` the
 * button is hidden and nothing here settles it.
 */
#include "utils/showNativeErrorDialog.h"

#include <algorithm>
#include <memory>

#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "platform/display/DisplayEvents.h"
#include "platform/runtime/Error.h"
#include "utils/NativeErrorDialog.h"

namespace rabbit {

platform::Promise<platform::Event> showNativeErrorDialog(const std::string& message, bool fatal) {
    const auto& overlay = MasterViewport::nativeOverlay;
    if (!overlay)
        throw platform::Error::named("IllegalOperationError", "[showNativeErrorDialog] the layer tree does not exist yet");
    auto dialog = std::make_shared<NativeErrorDialog>(message);
    platform::Deferred<platform::Event> clicked;
    if (fatal) {
        dialog->setButtonVisible(false);
    } else {
        // The dialog's button holds this listener, so a strong pointer would form a cycle and keep
        // the dialog alive.
        std::weak_ptr<NativeErrorDialog> weak = dialog;
        dialog->buttonOK()->addEventListener(platform::DisplayEvents::TRIGGERED, [weak, clicked](platform::Event& e) {
            auto d = weak.lock();
            // The parent is gone after the first click, so a second one cannot resolve the promise
            // again.
            if (!d || !d->parent()) return;  // already dismissed
            d->removeFromParent();
            clicked.resolve(platform::Event(e.type()));
        });
    }
    // Centred on the used area of the screen, in pixels; the overlay starts at the screen's
    // top-left corner, so the letterbox bars are added on each side.
    double c = Terminal::contentScaleFactor;
    AppInfo::View view = AppInfo::currentView.value_or(AppInfo::View{0, 0, AppInfo::STAGE_MIN_WIDTH, AppInfo::STAGE_HEIGHT});
    // A screen 2400 wide with 1920 used has bars of 240 on each side.
    double barX = std::max(0.0, (double(Terminal::fullScreenWidth()) - Terminal::width) / 2);
    double barY = std::max(0.0, (double(Terminal::fullScreenHeight()) - Terminal::height) / 2);
    dialog->setScale(c);
    // View and panel sizes are unscaled, so both are multiplied by c. With barX 240, c 2, a view
    // 960 wide and a panel 400 wide, x is 240 + 960 - 400 = 800.
    dialog->setPosition(barX + view.width / 2 * c - dialog->panelWidth() * c / 2,
                        barY + view.height / 2 * c - dialog->panelHeight() * c / 2);
    overlay->addChild(dialog);
    return clicked.promise();
}

}  // namespace rabbit
