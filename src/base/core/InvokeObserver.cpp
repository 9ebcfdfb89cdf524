#include "core/InvokeObserver.h"

#include "core/ApplicationContext.h"
#include "platform/runtime/EventLoop.h"

namespace rabbit {

InvokeObserver::InvokeObserver(platform::EventLoop& loop) : loop_(loop) {
    // The notice is passed on as it came: the observer neither filters nor interprets it.
    listener_ = loop.addEventListener(platform::RuntimeEvents::INVOKE,
                                      [this](platform::Event& e) { dispatchEventWith(INVOKE, e.data()); });
}

InvokeObserver::~InvokeObserver() {
    if (auto* loop = loop_.loop()) loop->removeEventListener(listener_);
}

// The run's observer, kept by the application context.
struct InvokeObserver::Slot {
    std::unique_ptr<InvokeObserver> observer;
};

std::unique_ptr<InvokeObserver>& InvokeObserver::slot() { return ApplicationContext::current().state<Slot>().observer; }

InvokeObserver* InvokeObserver::instance() { return slot().get(); }

void InvokeObserver::init() {
    if (!slot()) slot().reset(new InvokeObserver(platform::EventLoop::current()));
}

void InvokeObserver::shutdown() { slot().reset(); }

void InvokeObserver::setUp(ApplicationContext& run) { run.setUp<Slot>(); }

}  // namespace rabbit
