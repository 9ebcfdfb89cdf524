// HandshakePurchaseSteps: how the start-up handshake settles a purchase the store still lists as
// owned: the report through the screen's own payment_finish (inside connect, so a terminating or
// version-up answer ends the application or blocks it there and the handshake does not settle),
// and the consume through the screen's consume_item.
#pragma once

#include "core/ApplicationInitializer.h"

namespace rabbit {

class AbstractScene;

class HandshakePurchaseSteps : public ApplicationInitializer::Services {
public:
    using Json = ApplicationInitializer::Json;

    explicit HandshakePurchaseSteps(AbstractScene& scene) : scene_(scene) {}

    platform::Promise<void> reportPurchase(UserData& user, const Json& purchase) override;
    platform::Promise<void> consumePurchase(UserData& user, const Json& purchase) override;

private:
    AbstractScene& scene_;
};

}  // namespace rabbit
