// InvokeObserver: raises every invoke notice of the application again, as it came, under the
// event type "invoke" (the sign-ins listen on it for the links opened in the app's URL scheme).
#pragma once

#include <memory>

#include "core/LoopWatch.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/RuntimeEvents.h"

namespace rabbit {

class ApplicationContext;

class InvokeObserver : public platform::EventDispatcher {
public:
    static constexpr const char* INVOKE = platform::RuntimeEvents::INVOKE;

    // Makes the single observer, listening to the current loop; later calls keep the first one.
    static void init();
    // The observer made by init in the current application context, or null before it.
    static InvokeObserver* instance();
    // Stops listening and drops the observer (end of the run, tests).
    static void shutdown();
    // Sets the run's place of the observer up in `run` (the run's order of set-up).
    static void setUp(ApplicationContext& run);

    ~InvokeObserver() override;

private:
    explicit InvokeObserver(platform::EventLoop& loop);
    LoopWatch loop_;
    platform::EventDispatcher::ListenerId listener_ = 0;
    struct Slot;
    static std::unique_ptr<InvokeObserver>& slot();
};

}  // namespace rabbit
