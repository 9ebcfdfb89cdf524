/*
 * Polls a touch reader and turns its press and release into the hooks that subclasses override.
 * registerView must come first; each update then reads the touch once and calls the hooks, unless
 * a cancel is still waiting for the finger to lift.
 */
#include "ui/controll/AbstractButtonController.h"

#include "platform/display/DisplayObject.h"

namespace rabbit {

AbstractButtonController::~AbstractButtonController() {
    if (input) input->dispose();
}

void AbstractButtonController::registerView(std::shared_ptr<platform::DisplayObject> object) {
    view = std::move(object);
    input = std::make_unique<TouchInput>(view);
    isCanceled = false;
    onRegistered(*view);
}

void AbstractButtonController::update() {
    if (!input || !view) return;
    input->update();
    if (isCanceled) {
        // The release that ends a cancelled touch neither taps nor cancels.
        if (!input->down()) isCanceled = false;
        return;
    }
    if (input->press()) onPressed(*view);
    if (input->release()) {
        const TouchInput::Point p = input->touch();
        // The bounds are taken in the object's own space, so a hook that scales the object on
        // press does not change them.
        if (view->getBounds(view.get()).contains(p.x, p.y))
            onTapped(*view);
        else
            onCanceled(*view);
    }
}

void AbstractButtonController::cancel() {
    // The hook runs at once, so the look is restored without waiting for the release.
    if (view) onCanceled(*view);
    isCanceled = true;
}

void AbstractButtonController::dispose() {
    // The hook comes first, while the object is still in its parent.
    if (view) beforeDisposed(*view);
    if (input) input->dispose();
    input.reset();
    if (view) view->removeFromParent(true);
    view.reset();
}

}  // namespace rabbit
