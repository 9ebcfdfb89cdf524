// AbstractButtonController: turns the touches on any display object into press, tap and cancel
// hooks, polled by its owner once per frame. It owns the object it is registered on. A release
// inside the object's own bounds taps, one outside cancels; after cancel() the touch under way
// ends without either.
#pragma once

#include <memory>

#include "input/TouchInput.h"
#include "platform/runtime/EventDispatcher.h"

namespace platform {
class DisplayObject;
}

namespace rabbit {

class AbstractButtonController : public platform::EventDispatcher {
public:
    ~AbstractButtonController() override;

    // Keeps the object, watches its touches afresh and clears the cancel flag.
    void registerView(std::shared_ptr<platform::DisplayObject> view);
    const std::shared_ptr<platform::DisplayObject>& getView() const { return view; }
    // Once per frame; nothing before registerView.
    void update();
    void cancel();
    bool isCanceledNow() const { return isCanceled; }
    // Disposes the poller and the registered object.
    virtual void dispose();

protected:
    // Only the members are buttons.
    AbstractButtonController() = default;

    virtual void onRegistered(platform::DisplayObject&) {}
    virtual void onPressed(platform::DisplayObject&) {}
    virtual void onTapped(platform::DisplayObject&) {}
    virtual void onCanceled(platform::DisplayObject&) {}
    virtual void beforeDisposed(platform::DisplayObject&) {}

    std::shared_ptr<platform::DisplayObject> view;
    std::unique_ptr<TouchInput> input;
    bool isCanceled = false;
};

}  // namespace rabbit
