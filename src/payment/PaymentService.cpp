#include "payment/PaymentService.h"

#include "platform/runtime/EventLoop.h"

namespace rabbit {

bool PaymentService::isSupported() { return false; }

platform::Promise<int> PaymentService::initialize() {
    if (!service_) service_.reset(new PaymentService());
    // The support check says no: nothing is started, and the start is answered on the next turn,
    // never at once, as a missing extension answers.
    platform::Deferred<int> started;
    platform::EventLoop::current().post([started] { started.resolve(0); });
    return started.promise();
}

}  // namespace rabbit
