#include "core/InvokeObserver.h"

#include "platform/runtime/EventLoop.h"

namespace rabbit {

InvokeObserver::InvokeObserver(platform::EventLoop& loop) : loop_(&loop) {
    // The notice is passed on as it came: the observer neither filters nor interprets it.
    listener_ = loop.addEventListener(platform::RuntimeEvents::INVOKE,
                                      [this](platform::Event& e) { dispatchEventWith(INVOKE, e.data()); });
}

InvokeObserver::~InvokeObserver() { loop_->removeEventListener(listener_); }

void InvokeObserver::init() {
    if (!instance_) instance_.reset(new InvokeObserver(platform::EventLoop::current()));
}

void InvokeObserver::shutdown() { instance_.reset(); }

}  // namespace rabbit
