// HandshakePurchaseSteps: how the start-up handshake settles a purchase the store still lists as
// owned: the report through the screen's own purchase chain's payment_finish (inside the screen's
// connect, so a terminating or version-up answer ends the application or blocks it there and the
// handshake does not settle), and the consume through its consume_item.
#pragma once

#include "core/ApplicationInitializer.h"

namespace rabbit {

class PurchaseChain;

class HandshakePurchaseSteps : public ApplicationInitializer::Services {
public:
    using Json = ApplicationInitializer::Json;

    explicit HandshakePurchaseSteps(PurchaseChain& purchases) : purchases_(purchases) {}

    platform::Promise<void> reportPurchase(UserData& user, const Json& purchase) override;
    platform::Promise<void> consumePurchase(UserData& user, const Json& purchase) override;

private:
    PurchaseChain& purchases_;
};

}  // namespace rabbit
