// PaymentService: the front end of the store's in-app billing service.
//
// This platform has no store billing: the support check answers false, so the start resolves on
// the next turn and the service never runs. Purchases and the inventory join it when a store
// extension exists.
#pragma once

#include <memory>

#include "platform/runtime/Promise.h"

namespace rabbit {

class PaymentService {
public:
    // Makes the instance and starts the billing service; resolves when the start is answered
    // (with 0 where there is no billing). Never rejects. Later calls resolve the same way and keep
    // the first instance.
    static platform::Promise<int> initialize();
    // The instance made by initialize, or null before it.
    static PaymentService* service() { return service_.get(); }
    // Forgets the instance (end of the run, tests).
    static void shutdown() { service_.reset(); }

    // Whether the device offers the store's billing.
    static bool isSupported();
    // True while the billing service runs (after its ready notice).
    bool isRunning() const { return running_; }

private:
    PaymentService() = default;
    bool running_ = false;
    static inline std::unique_ptr<PaymentService> service_;
};

}  // namespace rabbit
