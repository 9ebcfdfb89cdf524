#include "payment/HandshakePurchaseSteps.h"

#include "data/UserData.h"
#include "payment/PurchaseChain.h"
#include "platform/runtime/Error.h"

namespace rabbit {

namespace {

// The chain's record of an owned purchase. The player state outlives the handshake that settles
// it, so the record holds it without owning it.
PurchaseChain::Record recordOf(UserData& user, const nlohmann::json& purchase) {
    auto text = [&](const char* name) {
        auto it = purchase.find(name);
        if (it == purchase.end() || !it->is_string())
            throw platform::Error(std::string("[HandshakePurchaseSteps] the purchase's \"") + name + "\" is not a text");
        return it->get<std::string>();
    };
    PurchaseChain::Record r;
    r.userdata = std::shared_ptr<UserData>(std::shared_ptr<UserData>(), &user);
    r.product_key = text("product_key");
    r.purchase = Purchase(r.product_key, text("payment_key"), text("reciept"));
    return r;
}

}  // namespace

platform::Promise<void> HandshakePurchaseSteps::reportPurchase(UserData& user, const Json& purchase) {
    return purchases_.payment_finish(recordOf(user, purchase)).then([](const PurchaseChain::Record&) {});
}

platform::Promise<void> HandshakePurchaseSteps::consumePurchase(UserData& user, const Json& purchase) {
    return purchases_.consume_item(recordOf(user, purchase)).then([](const PurchaseChain::Record&) {});
}

}  // namespace rabbit
